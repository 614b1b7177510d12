#!/usr/bin/env bash
# 32-bit Windows modules: a DLL for i386 that exports its entry under both
# names, _mexFunction and mexFunction, at one address and nothing else; that
# imports libmx.dll and libmex.dll (only functions their definition files
# list) and otherwise system DLLs alone, no toolchain runtime; and whose
# arithmetic is x87 only: no SSE arithmetic, no fused multiply-add.
#   check-win32.sh <objdump> <module-dir> <host-def-dir>
set -u
objdump=$1
dir=$2
defs=$3
system_dlls=" kernel32.dll msvcrt.dll ntdll.dll advapi32.dll user32.dll ucrtbase.dll "
status=0
listed() {  # the names a definition file exports
  sed -n '/^EXPORTS/,$p' "$1" | sed -e 's/;.*//' -e '/EXPORTS/d' | awk 'NF {print $1}'
}
for module in bisample limitxy profcost; do
  file="$dir/$module.mexw32"
  problems=""
  if [ ! -f "$file" ]; then
    echo "FAIL $module: $file is missing"
    status=1
    continue
  fi
  headers=$("$objdump" -p "$file")
  grep -q 'file format pei-i386' <<<"$headers" || problems+=" not a PE file for i386;"
  grep -A8 '^Characteristics' <<<"$headers" | grep -qw DLL || problems+=" not a DLL;"
  # Export table: [Ordinal/Name Pointer] rows give the names, the Export
  # Address Table rows the addresses.
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
          sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
  addresses=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$headers" |
              sed -n 's/.*\] \([0-9a-f]*\) Export RVA.*/\1/p' | sort -u | tr '\n' ' ')
  [ "$names" = "_mexFunction mexFunction " ] || problems+=" exports: $names;"
  [ "$(wc -w <<<"$addresses")" -eq 1 ] || problems+=" entry names at different addresses: $addresses;"
  # Import table: each "DLL Name:" block lists the functions taken from it.
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  for needed in libmx.dll libmex.dll; do
    grep -qw "$needed" <<<"$dlls" || problems+=" does not import $needed;"
  done
  for dll in $dlls; do
    case $dll in
      libmx.dll | libmex.dll) ;;
      *) grep -q " $dll " <<<"$system_dlls" || problems+=" imports $dll;" ;;
    esac
  done
  for library in libmx libmex; do
    allowed=$(listed "$defs/$library.def")
    taken=$(awk -v dll="$library.dll" '
      /DLL Name:/ { inside = (tolower($3) == dll); next }
      inside && /^\s*$/ { inside = 0 }
      inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }' <<<"$headers")
    for function in $taken; do
      grep -qx "$function" <<<"$allowed" || problems+=" takes $function from $library.dll;"
    done
  done
  code=$("$objdump" -d --no-show-raw-insn "$file")
  sse=$(grep -Ec '\s(add|sub|mul|div|sqrt|min|max)[sp][sd]\s|\scvt|\sucomis|\scomis' <<<"$code")
  [ "$sse" -eq 0 ] || problems+=" $sse SSE arithmetic instructions;"
  fma=$(grep -Ec '\svf(n)?m(add|sub)' <<<"$code")
  [ "$fma" -eq 0 ] || problems+=" $fma fused multiply-add instructions;"
  x87=$(grep -Ec '\sf(add|sub|mul)' <<<"$code")
  [ "$x87" -gt 0 ] || problems+=" no x87 arithmetic at all;"
  if [ -n "$problems" ]; then
    echo "FAIL $module:$problems"
    status=1
  else
    echo "PASS $module: exports $names; imports $dlls; x87 arithmetic only"
  fi
done
exit $status
