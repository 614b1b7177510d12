#!/usr/bin/env bash
# Brings the sample photographs of scripts/packages/sample-images.download
# into a folder: each package is fetched with apt-get download and unpacked
# with dpkg-deb -x in a scratch folder, and only the listed files are kept.
#   sample-images.sh [--optional] <folder>
# Files already there are kept. Exits 1, naming what is missing, when a
# package cannot be had (no network, no apt); with --optional it says so and
# exits 0, and the test that needs the files reports itself skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
optional=0
if [ "${1:-}" = --optional ]; then
  optional=1
  shift
fi
[ $# -eq 1 ] || { echo "usage: sample-images.sh [--optional] <folder>" >&2; exit 2; }
folder=$1
mkdir -p "$folder"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
while read -r package path; do
  name=$(basename "$path")
  [ -s "$folder/$name" ] && continue
  if [ ! -d "$scratch/$package" ]; then
    if ! (cd "$scratch" && apt-get download -q "$package" >/dev/null 2>&1) ||
       ! dpkg-deb -x "$scratch/$package"_*.deb "$scratch/$package"; then
      echo "sample-images: cannot download the Debian package $package; $name is missing" >&2
      status=1
      continue
    fi
  fi
  if [ -f "$scratch/$package/$path" ]; then
    cp "$scratch/$package/$path" "$folder/$name"
    echo "sample-images: $name from $package"
  else
    echo "sample-images: $package has no $path" >&2
    status=1
  fi
done < <(sed -e 's/#.*//' "$here/packages/sample-images.download" | grep -v '^[[:space:]]*$')
if [ $status -ne 0 ] && [ $optional -eq 1 ]; then
  echo "sample-images: going on without them"
  status=0
fi
exit $status
