#!/usr/bin/env bash
# CI: the Octave package on Arm. A Debian 12 arm64 root, run under qemu's
# user-mode emulation, with Debian's own Octave: the archive the main build
# made is installed there by pkg, its tests pass, and the precision dump of
# the installed modules equals the x86-64 Octave dump byte for byte (GCC for
# aarch64 fuses multiply-adds unless told not to, so a package that drops
# -ffp-contract=off differs by an ulp here while its own tests still pass).
# About six minutes from nothing, most of it the Octave install under
# emulation; the root is kept in build/arm64/ for the next run (then about
# half a minute).
#
# Usage: 70-octave-arm64.sh [ARCHIVE]   (default: build/octave/edgekit-*.tar.gz)
set -euo pipefail

# What Octave runs in the root, in order, from its /work folder; any error
# fails the step.
octave_commands=(
  'pkg install -local edgekit.tar.gz'
  'pkg load edgekit'
  'printed = evalc ("pkg test edgekit"); printf ("%s", printed);'
  "assert (isempty (regexp (printed, '^\s+FAIL\s+[1-9]', 'lineanchors')) && ! isempty (regexp (printed, '^\s+PASS\s+[1-9]', 'lineanchors')), 'pkg test edgekit failed')"
  'assert (edgekitcheck ())'
  'precision_dump ("precision-calls.bin", "precision-arm64.txt", fileparts (which ("bisample")))'
)
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
archive=${1:-$(ls "$build"/octave/edgekit-*.tar.gz)}
calls=$build/octave/tests/precision/precision-calls.bin
x86_dump=$build/octave/tests/precision/precision-octave.txt
for file in "$archive" "$calls" "$x86_dump"; do
  [ -f "$file" ] || { echo "octave-arm64: $file is missing; build and run ctest first" >&2; exit 1; }
done

work=$build/arm64
arm=$work/root
mkdir -p "$work"

# Undone on every exit: the mounts in the root, then what this step set up
# on the machine.
mounted=()
registered=""
binfmt_mounted=""
cleanup() {
  local k
  for ((k = ${#mounted[@]} - 1; k >= 0; k--)); do
    umount "${mounted[k]}" || umount -l "${mounted[k]}" || true
  done
  [ -z "$registered" ] || echo -1 >"$registered" || true
  [ -z "$binfmt_mounted" ] || umount "$binfmt_mounted" || true
}
trap cleanup EXIT

# arm64 programs run through qemu-aarch64-static, registered with binfmt_misc
# (flag F: the kernel opens the interpreter now, so it needs no copy in the root).
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e $binfmt/register ]; then
  mount -t binfmt_misc binfmt_misc $binfmt
  binfmt_mounted=$binfmt
fi
if [ ! -e $binfmt/qemu-aarch64 ]; then
  grep -v '^#' /usr/lib/binfmt.d/qemu-aarch64.conf >$binfmt/register
  registered=$binfmt/qemu-aarch64
fi

mirror=$("$root/scripts/debian-mirror.sh")

bind() {
  mkdir -p "$arm$1"
  mount --bind "$1" "$arm$1"
  mounted+=("$arm$1")
}
in_root() {
  chroot "$arm" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/work LANG=C.UTF-8 "$@"
}

# A run killed before its trap left its mounts behind: never delete through them.
while read -r _ point _; do
  case $point in "$arm"/*) umount -l "$point" ;; esac
done </proc/mounts

# What the package's users have: the Octave road's list (Octave, its MEX
# headers, make, gnuplot for the examples' pictures), and the compiler. A
# kept root is made anew when the list has changed.
packages="$(sed -e 's/#.*//' "$root/scripts/packages/octave.txt" | xargs) g++"
ready=$work/root-ready
if [ "$(cat "$ready" 2>/dev/null)" != "$packages" ]; then
  rm -rf --one-file-system "$arm"
  started=$SECONDS
  debootstrap --arch=arm64 --variant=minbase bookworm "$arm" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  echo "octave-arm64: debootstrap took $((SECONDS - started)) s"
  cp /etc/resolv.conf "$arm/etc/resolv.conf"
  bind /proc
  bind /dev
  started=$SECONDS
  # shellcheck disable=SC2086 # the list splits into package names
  in_root apt-get install -y -q --no-install-recommends $packages \
    >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; exit 1; }
  echo "octave-arm64: the Octave install took $((SECONDS - started)) s"
  echo "$packages" >"$ready"
else
  bind /proc
  bind /dev
fi

# A fresh /work (Octave's home here, so pkg -local lands in it) for each run.
rm -rf "$arm/work"
mkdir -p "$arm/work"
cp "$archive" "$arm/work/edgekit.tar.gz"
cp "$calls" "$root/octave/tests/precision_dump.m" "$arm/work/"
script=$(printf '%s\n' "${octave_commands[@]}")
started=$SECONDS
(cd "$arm/work" && in_root sh -c 'cd /work && exec octave-cli --no-gui --norc --no-history --quiet --eval "$1"' \
  octave "$script")
echo "octave-arm64: Octave's run took $((SECONDS - started)) s"

arm_dump=$arm/work/precision-arm64.txt
if ! cmp -s "$x86_dump" "$arm_dump"; then
  differing=$(paste -d '\n' "$x86_dump" "$arm_dump" |
    awk 'NR % 2 { line = $0; next } $0 != line { print $1 }')
  echo "octave-arm64: the arm64 precision dump differs from x86-64's in" \
    "$(wc -l <<<"$differing") of $(wc -l <"$x86_dump") cases:" $(head -n 5 <<<"$differing") >&2
  exit 1
fi
echo "octave-arm64: $(wc -l <"$x86_dump") precision cases identical to x86-64's"
