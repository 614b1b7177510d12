#!/usr/bin/env bash
# Linux modules, this build's or a cross build's: ELF shared objects for the
# given machine that export mexFunction alone, need libmx.so and libmex.so and
# otherwise the C library alone (the C++ runtime is linked in), carry no run
# path and hold no fused multiply-add.
#   check-linux.sh <readelf> <objdump> <x86_64|aarch64> <module-dir> <suffix> <module>...
set -u
. "$(dirname "$0")/checks.sh"
readelf=$1
objdump=$2
arch=$3
dir=$4
suffix=$5
shift 5
case $arch in
  x86_64) machine="Advanced Micro Devices X86-64" ;;
  aarch64) machine=AArch64 ;;
  *) echo "check-linux.sh: unknown architecture $arch"; exit 2 ;;
esac
check_module() {
  local module=$1 file=$2
  header=$("$readelf" -h "$file")
  grep -q 'Class:\s*ELF64' <<<"$header" || problems+=" not 64-bit ELF;"
  grep -q "Machine:\s*$machine" <<<"$header" || problems+=" not $machine;"
  grep -q 'Type:\s*DYN' <<<"$header" || problems+=" not a shared object;"
  # Defined global symbols of the dynamic table: what the module exports.
  exports=$("$readelf" --dyn-syms -W "$file" |
            awk '$5 == "GLOBAL" || $5 == "WEAK" { if ($7 != "UND") print $8 }' | sort | tr '\n' ' ')
  [ "$exports" = "mexFunction " ] || problems+=" exports: $exports;"
  dynamic=$("$readelf" -d "$file")
  needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | tr '\n' ' ')
  for library in libmx.so libmex.so; do
    grep -qw "$library" <<<"$needed" || problems+=" does not need $library;"
  done
  for library in $needed; do
    case $library in
      libmx.so | libmex.so | libc.so.* | libm.so.* | ld-linux-*) ;;
      *) problems+=" needs $library;" ;;
    esac
  done
  if grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then
    problems+=" has a run path;"
  fi
  fma=$(fma_count "$objdump" "$arch" "$file")
  [ "$fma" -eq 0 ] || problems+=" $fma fused multiply-add instructions;"
  summary="ELF64 $machine shared object; exports $exports; needs $needed"
}
check_each_module "$dir" "$suffix" "$@"
