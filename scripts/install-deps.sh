#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/, when
# missing; with no list named, every list (what the full build and its tests
# need). Each list names the packages of one part of the build; lines may end
# with ":i386" for packages of the 32-bit architecture.
#
#   scripts/install-deps.sh [LIST...]    e.g. scripts/install-deps.sh build octave
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
for name in "$@"; do
  [ -f "$here/packages/$name.txt" ] || { echo "no package list $name in scripts/packages/" >&2; exit 2; }
  lists+=("$here/packages/$name.txt")
done
[ ${#lists[@]} -gt 0 ] || lists=("$here"/packages/*.txt)

wanted=$(sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
needs_i386=$(grep -c ':i386$' <<<"$wanted" || true)

missing=()
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ "$needs_i386" -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
