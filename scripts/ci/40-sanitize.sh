#!/usr/bin/env bash
# CI: the whole native suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Configures everything with the sanitize preset (clang, EDGEKIT_SANITIZE, in
# build-asan/), builds, and runs every ctest test. The modules are dlopen'ed
# by the test programs: clang links the sanitizer runtimes statically into
# each executable and exports their entry points, and the modules (built
# without --no-undefined under the option) bind to those at load time.
# Any sanitizer report fails the run: the runtimes abort on the first one,
# and the test log is searched for reports as well, in case a test program
# survived one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-asan" # the preset's folder

"$root/scripts/install-deps.sh"

cmake -S "$root" --preset sanitize
cmake --build "$build" --parallel

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

log="$build/Testing/Temporary/LastTest.log"
if grep -nE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: AddressSanitizer' "$log"; then
  echo "sanitizer reports in $log" >&2
  exit 1
fi
echo "sanitizer suite: no reports"
