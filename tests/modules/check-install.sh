#!/usr/bin/env bash
# cmake --install into an empty prefix gives one folder, edgekit/, holding
# exactly the shipped files (tests/binaries/shipped.sh), each module as built.
#   check-install.sh <cmake> <build-dir> <built-module-dir> <module-suffix> <module>...
set -u
. "$(dirname "$0")/../binaries/shipped.sh"
cmake=$1
build=$2
built=$3
suffix=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

expected=$(shipped_files "$suffix" "$@")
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
