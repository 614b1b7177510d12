#!/usr/bin/env bash
# Windows modules: DLLs for the given machine that export their entry and
# nothing else, import libmx.dll and libmex.dll (only functions their
# definition files list) and otherwise system DLLs alone, no toolchain
# runtime, and hold no fused multiply-add. Per machine:
#   x86     the entry under both names, _mexFunction and mexFunction, at one
#           address; x87 arithmetic only, no SSE arithmetic;
#   x86_64  the entry as mexFunction alone; no aligned 32- or 64-byte vector
#           move, which faults on the 16-byte aligned stack of 64-bit Windows.
#   check-windows.sh <objdump> <x86|x86_64> <host-def-dir> <module-dir> <suffix> <module>...
set -u
. "$(dirname "$0")/checks.sh"
objdump=$1
machine=$2
defs=$3
dir=$4
suffix=$5
shift 5
case $machine in
  x86)
    format=pei-i386
    magic="010b	(PE32)"
    expected_exports="_mexFunction mexFunction "
    ;;
  x86_64)
    format=pei-x86-64
    magic="020b	(PE32+)"
    expected_exports="mexFunction "
    ;;
  *) echo "check-windows.sh: unknown machine $machine"; exit 2 ;;
esac
system_dlls=" kernel32.dll msvcrt.dll ntdll.dll advapi32.dll user32.dll ucrtbase.dll "
listed() {  # the names a definition file exports
  sed -n '/^EXPORTS/,$p' "$1" | sed -e 's/;.*//' -e '/EXPORTS/d' | awk 'NF {print $1}'
}
check_module() {
  local module=$1 file=$2
  headers=$("$objdump" -p "$file")
  grep -q "file format $format\$" <<<"$headers" || problems+=" not a PE file for $machine;"
  grep -qF "$magic" <<<"$headers" || problems+=" optional header is not ${magic#*	};"
  grep -A8 '^Characteristics' <<<"$headers" | grep -qw DLL || problems+=" not a DLL;"
  # Export table: [Ordinal/Name Pointer] rows give the names, the Export
  # Address Table rows the addresses.
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
          sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
  addresses=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$headers" |
              sed -n 's/.*\] \([0-9a-f]*\) Export RVA.*/\1/p' | sort -u | tr '\n' ' ')
  [ "$names" = "$expected_exports" ] || problems+=" exports: $names;"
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
  fma=$(grep -Ec "$(fma_pattern "$machine")" <<<"$code")
  [ "$fma" -eq 0 ] || problems+=" $fma fused multiply-add instructions;"
  if [ "$machine" = x86 ]; then
    sse=$(grep -Ec '\s(add|sub|mul|div|sqrt|min|max)[sp][sd]\s|\scvt|\sucomis|\scomis' <<<"$code")
    [ "$sse" -eq 0 ] || problems+=" $sse SSE arithmetic instructions;"
    x87=$(grep -Ec '\sf(add|sub|mul)' <<<"$code")
    [ "$x87" -gt 0 ] || problems+=" no x87 arithmetic at all;"
    arithmetic="x87 arithmetic only"
  else
    aligned=$(grep -Ec '\svmova(p[sd]|dqa(32|64)?)\s.*%[yz]mm' <<<"$code")
    [ "$aligned" -eq 0 ] || problems+=" $aligned aligned 32- or 64-byte vector moves;"
    arithmetic="no aligned 32- or 64-byte vector move"
  fi
  summary="${magic#*	} $machine DLL; exports $names; imports $dlls; $arithmetic"
}
check_each_module "$dir" "$suffix" "$@"
