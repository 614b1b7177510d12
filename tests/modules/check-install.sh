#!/usr/bin/env bash
# cmake --install into an empty prefix gives one folder, edgekit/, holding
# each module as built, its help file, the plain functions of matlab/ and the
# examples of examples/ (in examples/), Contents.m, the self-check
# edgekitcheck.m, the README, the licence and resources/functionSignatures.json,
# and nothing else.
#   check-install.sh <cmake> <build-dir> <built-module-dir> <module-suffix> <module>...
set -u
cmake=$1
build=$2
built=$3
suffix=$4
shift 4
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

expected=$( (for module in "$@"; do
               echo "edgekit/$module$suffix"
               echo "edgekit/$module.m"
             done
             for file in "$source"/matlab/*.m; do echo "edgekit/${file##*/}"; done
             for file in "$source"/examples/*.m; do echo "edgekit/examples/${file##*/}"; done
             printf '%s\n' edgekit/Contents.m edgekit/edgekitcheck.m edgekit/README.md edgekit/LICENSE \
               edgekit/resources/functionSignatures.json) | sort)
listed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
echo "installed:"
sed 's/^/  /' <<<"$listed"
if [ "$listed" != "$expected" ]; then
  echo "FAIL: expected"
  sed 's/^/  /' <<<"$expected"
  exit 1
fi
for module in "$@"; do
  cmp -s "$prefix/edgekit/$module$suffix" "$built/$module$suffix" ||
    { echo "FAIL: the installed $module$suffix is not the built module"; exit 1; }
done
cmp -s "$prefix/edgekit/edgekitcheck.m" "$built/edgekitcheck.m" ||
  { echo "FAIL: the installed edgekitcheck.m is not the built one"; exit 1; }
echo "PASS"
