#!/usr/bin/env bash
# CI: the build of a machine that has only a C++ compiler, CMake and make,
# typed as a MATLAB user would, in build-compiler-only/. Everything else the
# project can use is installed here, so it is hidden: the configure sees a
# PATH of just those tools and no system prefixes, which leaves out Octave,
# GoogleTest, Google Benchmark, OpenCV, Python and every cross toolchain,
# Wine and qemu. The status lines must say that each was skipped; the
# module folder must hold every module, its help file, Contents.m and the
# signatures file; and the tests that such a build registers must pass. Then
# the same configure with EDGEKIT_REQUIRE_ALL must fail, naming a part.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-compiler-only
# The hidden machine's tools, the logs and the second configure.
scratch=$build/compiler-only
tools=$scratch/tools
rm -rf "$build"
mkdir -p "$tools"

# The compilers, the binutils they drive, CMake and make: nothing else.
for tool in cmake make cc c++ gcc g++ as ld ar ranlib nm objdump readelf strip; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done
hidden() {
  env -u CMAKE_GENERATOR -u CC -u CXX PATH="$tools" "$@"
}
configure=(-DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)

log=$scratch/configure.txt
hidden cmake -S "$root" -B "$build" "${configure[@]}" | tee "$log"
failed=0
for part in "Octave modules" "Kernel tests" "Benchmarks" "Test module_folder_files"; do
  if ! grep -q "^-- $part: skipped, no .* (package" "$log"; then
    echo "compiler-only: no status line saying '$part' is skipped" >&2
    failed=1
  fi
done
# Each cross build either skipped or configured, the second a leak.
if ! grep -q '^-- Cross build [^:]*: skipped' "$log" || grep '^-- Cross build [^:]*: /' "$log"; then
  echo "compiler-only: a cross build was configured, or none said it was skipped" >&2
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1

hidden cmake --build "$build" --parallel "$(nproc)"

modules=$build/modules
suffix=$(sed -n 's/^EDGEKIT_MEX_SUFFIX:STRING=//p' "$build/CMakeCache.txt")
missing=()
for help in "$root"/mex/*.m; do
  name=$(basename "$help" .m)
  for file in "$name$suffix" "$name.m"; do
    [ -f "$modules/$file" ] || missing+=("$file")
  done
done
for file in Contents.m resources/functionSignatures.json; do
  [ -f "$modules/$file" ] || missing+=("$file")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "compiler-only: missing in $modules: ${missing[*]}" >&2
  exit 1
fi
echo "compiler-only: $(find "$modules" -type f | wc -l) files in $modules"

# The tests run with the machine's own tools: only the configure was hidden.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

if hidden cmake -S "$root" -B "$scratch/require-all" "${configure[@]}" -DEDGEKIT_REQUIRE_ALL=ON \
  >"$scratch/require-all.txt" 2>&1; then
  echo "compiler-only: EDGEKIT_REQUIRE_ALL configured without the optional parts" >&2
  exit 1
fi
if ! grep -A3 '^CMake Error' "$scratch/require-all.txt" | grep -A2 '^  EDGEKIT_REQUIRE_ALL: '; then
  echo "compiler-only: EDGEKIT_REQUIRE_ALL failed, but not for a missing part" >&2
  exit 1
fi
