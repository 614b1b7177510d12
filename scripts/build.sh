#!/usr/bin/env bash
# Installs what is missing (every list in scripts/packages/), then configures
# and builds everything in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The default preset (build/), every part: a missing one fails the configure
# rather than being left out. The cross builds are named too, since
# scripts/demo.sh leaves them out of the same folder.
cmake -S "$root" --preset default -DEDGEKIT_REQUIRE_ALL=ON -DEDGEKIT_CROSS=ON
cmake --build "$root/build" --parallel
