#!/usr/bin/env bash
# CI: the Python package on Arm: the aarch64 wheel of the main build
# (build/cross/aarch64/wheels/), installed into Debian 12's own arm64 Python
# with its NumPy under qemu, and its tests run there, the precision cases
# compared with this machine's Linux modules (python/arm64_tests.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"
exec "$root/python/arm64_tests.sh"
