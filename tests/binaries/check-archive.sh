#!/usr/bin/env bash
# A release archive holds exactly what a user installs: one folder, edgekit/,
# with the shipped files (shipped.sh) for its platform's modules; nothing
# else.
#   check-archive.sh <cmake> <archive> <source-dir> <built-module-dir> <suffix> <module>...
# (the source folder is not read)
set -u
. "$(dirname "$0")/shipped.sh"
cmake=$1
archive=$2
built=$4
suffix=$5
shift 5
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
echo "PASS"
