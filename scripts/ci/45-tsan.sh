#!/usr/bin/env bash
# CI: the modules called from several threads at once (module_threads) under
# ThreadSanitizer. Configures the tsan preset (clang, EDGEKIT_TSAN, in
# build-tsan/), builds the modules, the test host and the program, and runs
# it. Everything is compiled with -fno-threadsafe-statics, as the macOS
# build is, so that a function-local static left in a module shows here as
# the unguarded race it is there. The program dlopens the modules: TSan's
# runtime lives in the executable, and the modules (built without
# --no-undefined, and with the shared C++ runtime, under the option) bind to
# it at load time.
# Any report fails the run: the runtime halts on the first one, and the test
# log is searched for reports as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-tsan" # the preset's folder

"$root/scripts/install-deps.sh"

cmake -S "$root" --preset tsan
cmake --build "$build" --parallel --target module_threads

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
if command -v llvm-symbolizer >/dev/null; then
  export TSAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

ctest --test-dir "$build" -R '^module_threads$' --output-on-failure

log="$build/Testing/Temporary/LastTest.log"
if grep -nE '(WARNING|ERROR|FATAL): ThreadSanitizer' "$log"; then
  echo "ThreadSanitizer reports in $log" >&2
  exit 1
fi
echo "threads under ThreadSanitizer: no reports"
