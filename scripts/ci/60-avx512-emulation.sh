#!/usr/bin/env bash
# CI: the kernel tests on an emulated processor that has AVX-512 (Bochs,
# through tests/emulation/run-avx512.sh), since the machine's own may not.
# There the default entry points take the AVX-512 path too, so every kernel
# test runs but the instances for the other paths, which ctest runs natively.
# About three minutes, half of it the boot of the emulated machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
cmake --build "$build" --target core_tests_static
log=$build/emulation/core-tests.txt
mkdir -p "$build/emulation"
"$root/tests/emulation/run-avx512.sh" --work "$build/emulation" \
  "$build/tests/emulation/core_tests_static" '--gtest_filter=-*/sse2:*/avx2' |
  tee "$log"

# A skipped test passes without having run: here that means no AVX-512.
if grep -q '^\[  SKIPPED \]' "$log" || ! grep -q '^\[       OK \] .*/avx512 ' "$log"; then
  echo "avx512-emulation: the AVX-512 tests did not run" >&2
  exit 1
fi
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log")
echo "avx512-emulation: ${passed:-0} passed, 0 failed"
