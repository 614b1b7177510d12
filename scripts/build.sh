#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The default preset (build/), every part: a missing one fails the configure
# rather than being left out.
cmake -S "$root" --preset default -DEDGEKIT_REQUIRE_ALL=ON
cmake --build "$root/build" --parallel
