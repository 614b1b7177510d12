#!/usr/bin/env bash
# CI: the build as most CMake users type it, with CMake's default generator
# (Unix Makefiles here) in build-default/, cross builds included, and every
# test on it but the kernel tests at 2^31 - 1 elements, which take minutes of
# processor time and test the kernels, not the generator (scripts/test.sh
# runs them). scripts/build.sh builds with Ninja; this keeps the other path
# working.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-default
"$root/scripts/install-deps.sh"
env -u CMAKE_GENERATOR cmake -S "$root" -B "$build"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -E "LargestCounts\."
