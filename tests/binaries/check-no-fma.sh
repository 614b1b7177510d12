#!/usr/bin/env bash
# No fused multiply-add instruction anywhere in the given binaries: the
# results are fixed bit for bit with every product rounded on its own.
#   check-no-fma.sh <objdump> <arch> <file>...
set -u
. "$(dirname "$0")/checks.sh"
objdump=$1
arch=$2
shift 2
status=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "FAIL $file is missing"
    status=1
    continue
  fi
  count=$(fma_count "$objdump" "$arch" "$file")
  if [ "$count" -ne 0 ]; then
    echo "FAIL $file: $count fused multiply-add instructions"
    status=1
  else
    echo "PASS $file: no fused multiply-add"
  fi
done
exit $status
