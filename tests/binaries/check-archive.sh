#!/usr/bin/env bash
# A release archive holds exactly what a user installs: one folder, edgekit/,
# with the modules for its platform, their help files, the plain functions of
# matlab/, the examples of examples/ (in examples/), the README and the
# licence, and the folder's Contents.m and resources/functionSignatures.json
# where the source tree has them (mex/Contents.m.in, mex/functionSignatures.json),
# and the self-check edgekitcheck.m (selfcheck/edgekitcheck.m.in); nothing else.
#   check-archive.sh <cmake> <archive> <source-dir> <built-module-dir> <suffix> <module>...
set -u
cmake=$1
archive=$2
source=$3
built=$4
suffix=$5
shift 5
if [ ! -f "$archive" ]; then
  echo "FAIL $archive is missing"
  exit 1
fi
expected=(edgekit/README.md edgekit/LICENSE)
for module in "$@"; do
  expected+=("edgekit/$module$suffix" "edgekit/$module.m")
done
for file in "$source"/matlab/*.m; do expected+=("edgekit/${file##*/}"); done
for file in "$source"/examples/*.m; do expected+=("edgekit/examples/${file##*/}"); done
[ -f "$source/mex/Contents.m.in" ] && expected+=(edgekit/Contents.m)
[ -f "$source/mex/functionSignatures.json" ] && expected+=(edgekit/resources/functionSignatures.json)
[ -f "$source/selfcheck/edgekitcheck.m.in" ] && expected+=(edgekit/edgekitcheck.m)
expected=$(printf '%s\n' "${expected[@]}" | sort)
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
if [ -f "$source/selfcheck/edgekitcheck.m.in" ]; then
  cmp -s "$work/edgekit/edgekitcheck.m" "$built/edgekitcheck.m" ||
    { echo "FAIL: edgekitcheck.m is not the built one"; exit 1; }
fi
echo "PASS"
