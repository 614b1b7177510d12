#!/usr/bin/env bash
# Each module exports mexFunction alone, needs the host's libmx and libmex,
# and carries no run path of its own.
#   check-exports.sh <module-dir> <module-suffix> <module>...
set -u
dir=$1
suffix=$2
shift 2
if [ $# -eq 0 ]; then
  echo "FAIL: no modules named"
  exit 1
fi
status=0
for module in "$@"; do
  file="$dir/$module$suffix"
  exports=$(nm -D --defined-only "$file" | awk '{print $3}' | sort | tr '\n' ' ')
  needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  paths=$(readelf -d "$file" | grep -E '\((RPATH|RUNPATH)\)')
  problems=""
  [ "$exports" = "mexFunction " ] || problems+=" exports: $exports;"
  for library in libmx.so libmex.so; do
    grep -qw "$library" <<<"$needed" || problems+=" does not need $library;"
  done
  [ -z "$paths" ] || problems+=" run path: $paths;"
  if [ -n "$problems" ]; then
    echo "FAIL $module:$problems"
    status=1
  else
    echo "PASS $module: exports mexFunction; needs $needed"
  fi
done
exit $status
