#!/usr/bin/env bash
# A release archive holds exactly what a user installs: one folder, edgekit/,
# with the three modules for its platform, their help files, the README and
# the licence, and nothing else.
#   check-archive.sh <cmake> <archive> <module-suffix> <built-module-dir>
set -u
cmake=$1
archive=$2
suffix=$3
built=$4
if [ ! -f "$archive" ]; then
  echo "FAIL $archive is missing"
  exit 1
fi
expected=$(printf '%s\n' \
  edgekit/bisample"$suffix" edgekit/limitxy"$suffix" edgekit/profcost"$suffix" \
  edgekit/bisample.m edgekit/limitxy.m edgekit/profcost.m \
  edgekit/README.md edgekit/LICENSE | sort)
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
for module in bisample limitxy profcost; do
  cmp -s "$work/edgekit/$module$suffix" "$built/$module$suffix" ||
    { echo "FAIL: $module$suffix is not the built module"; exit 1; }
done
echo "PASS"
