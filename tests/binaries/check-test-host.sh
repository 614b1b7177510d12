#!/usr/bin/env bash
# One library of the test host against the list of host functions
# (host/include/mex_functions.h): it defines every function the list gives
# that library, under its exported name, and exports no other host function
# (a name beginning mx or mex); its test interface (testhost...) aside.
#   check-test-host.sh <readelf> <library-file> <listed name>...
set -u
readelf=$1
file=$2
shift 2
exported=$("$readelf" --dyn-syms -W "$file" |
           awk '($5 == "GLOBAL" || $5 == "WEAK") && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' |
           grep -E '^(mx|mex)[A-Z]' | sort -u)
listed=$(printf '%s\n' "$@" | sort -u)
status=0
for name in $(comm -13 <(echo "$exported") <(echo "$listed")); do
  echo "FAIL mex_functions.h lists $name, which $(basename "$file") does not define"
  status=1
done
for name in $(comm -23 <(echo "$exported") <(echo "$listed")); do
  echo "FAIL $(basename "$file") defines $name, which mex_functions.h does not list"
  status=1
done
[ $status -eq 0 ] && echo "PASS $(basename "$file"): the $# listed functions, no other"
exit $status
