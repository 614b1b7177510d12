#!/usr/bin/env bash
# A release archive holds exactly what a user installs: one folder, edgekit/,
# with the shipped files (shipped.sh) for its platform's modules; nothing
# else.
#   check-archive.sh <cmake> <archive> <built-module-dir> <suffix> <module>...
set -u
. "$(dirname "$0")/shipped.sh"
cmake=$1
archive=$2
built=$3
suffix=$4
shift 4
if [ ! -f "$archive" ]; then
  echo "FAIL $archive is missing"
  exit 1
fi
expected=$(shipped_files "$suffix" "$@")
listed=$("$cmake" -E tar tf "$archive" | sort)
echo "$archive:"
sed 's/^/  /' <<<"$listed"
if [ "$listed" != "$expected" ]; then
  echo "FAIL: expected"
  sed 's/^/  /' <<<"$expected"
  exit 1
fi
# Unpacked, each module is the file the build made.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$archive")
for module in "$@"; do
  cmp -s "$work/edgekit/$module$suffix" "$built/$module$suffix" ||
    { echo "FAIL: $module$suffix is not the built module"; exit 1; }
done
cmp -s "$work/edgekit/edgekitcheck.m" "$built/edgekitcheck.m" ||
  { echo "FAIL: edgekitcheck.m is not the built one"; exit 1; }
echo "PASS"
