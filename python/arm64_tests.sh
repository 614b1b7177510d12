#!/usr/bin/env bash
# The Python tests on Arm: the aarch64 wheel of the cross build, with Debian
# 12's own arm64 Python and NumPy, run under qemu's user-mode emulation; the
# precision cases compared with this machine's Linux modules, so the bits on
# arm64 are shown equal to those on x86-64.
#
# The root needs no chroot, mount or binfmt registration: debootstrap's first
# stage fetches Python, NumPy, SciPy, pytest and hypothesis for arm64 from the
# machine's Debian mirror, their packages are unpacked as they are (nothing of
# theirs needs configuring to import), and qemu-aarch64 -L runs the root's
# interpreter with the root as its file system prefix. Kept in the work folder
# for the next run. About a minute from nothing; the tests take half a minute.
# ctest runs it as aarch64_python_tests (python/CMakeLists.txt).
#
# Usage: python/arm64_tests.sh [WHEEL-NAME-FILE] [PRECISION-DIR] [WORK-DIR]
#   defaults: build/cross/aarch64/python/wheel.name (the file naming the
#   cross build's wheel), build/python/precision (written by ctest's
#   python_precision_cases), build/python/arm64
#   PYTHON, DEBOOTSTRAP and QEMU_AARCH64 name the tools, by default python3,
#   debootstrap and qemu-aarch64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
name_file=${1:-$build/cross/aarch64/python/wheel.name}
precision=${2:-$build/python/precision}
work=${3:-$build/python/arm64}
python=${PYTHON:-python3}
debootstrap=${DEBOOTSTRAP:-debootstrap}
qemu=${QEMU_AARCH64:-qemu-aarch64}
wheel=$(cat "$name_file" 2>/dev/null || true)
for file in "$name_file" "$wheel" "$precision/calls.bin" "$precision/dump.txt"; do
  [ -f "$file" ] || { echo "arm64_tests: ${file:-the aarch64 wheel} is missing; build and run ctest first" >&2; exit 1; }
done
arm=$work/root
packages=python3-numpy,python3-scipy,python3-pytest,python3-hypothesis
mkdir -p "$work"
if [ ! -x "$arm/usr/bin/python3" ] || [ "$(cat "$work/packages" 2>/dev/null)" != "$packages" ]; then
  mirror=$("$root/scripts/debian-mirror.sh")
  rm -rf "$arm"
  "$debootstrap" --foreign --arch=arm64 --variant=minbase --include=$packages bookworm "$arm" \
    "$mirror" >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  for deb in "$arm"/var/cache/apt/archives/*.deb; do
    dpkg-deb -x "$deb" "$arm"
  done
  echo "$packages" >"$work/packages"
fi
site=$work/site
rm -rf "$site"
mkdir -p "$site"
"$python" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$wheel" "$site"
# NumPy's BLAS and LAPACK, which the packages' alternatives would link into
# the library folder.
libs=/usr/lib/aarch64-linux-gnu
PYTHONPATH=$site EDGEKIT_PRECISION_CALLS=$precision/calls.bin EDGEKIT_PRECISION_DUMP=$precision/dump.txt \
  "$qemu" -L "$arm" -E LD_LIBRARY_PATH=$libs/blas:$libs/lapack "$arm/usr/bin/python3" \
  -m pytest -q -p no:cacheprovider "$root/python/tests"
