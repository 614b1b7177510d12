#!/usr/bin/env bash
# CI: the tree stays free of warnings and in its format. Builds everything
# native, tests and benchmarks included, with warnings as errors (the werror
# preset, in build-werror/), and checks every C and C++ file against
# .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"

cmake -S "$root" --preset werror
cmake --build "$root/build-werror" --parallel "$(nproc)"
# The Octave package of this build ships none of its warning flags.
ctest --test-dir "$root/build-werror" -R '^octave_shipped_flags$' --no-tests=error \
  --output-on-failure

# The sources by their extension, and the macOS build's extensionless C++
# headers; no build folder.
mapfile -t files < <(cd "$root" && find . \( -path './build*' -o -path ./.git \) -prune -o -type f \
  \( -name '*.[ch]' -o -name '*.cpp' -o -name '*.cc' -o -name '*.hpp' \
     -o -path './host/macos/include/*' \) -print | sort)
(cd "$root" && clang-format --dry-run --Werror "${files[@]}")
echo "werror-format: no warnings; ${#files[@]} files in the clang-format style ($(clang-format --version))"
