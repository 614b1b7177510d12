#!/usr/bin/env bash
# 64-bit macOS modules: Mach-O bundles for x86-64 with the given minimum macOS
# version, exporting _mexFunction alone, linking exactly @rpath/libmx.dylib,
# @rpath/libmex.dylib, @rpath/libmat.dylib and the system library, every
# undefined symbol bound to one of them, no run path of their own and no
# fused multiply-add instruction.
#   check-macos.sh <llvm-otool> <llvm-nm> <llvm-objdump> <module-dir> <min-version>
set -u
otool=$1
nm=$2
objdump=$3
dir=$4
min_version=$5
expected_libraries="@rpath/libmx.dylib @rpath/libmex.dylib @rpath/libmat.dylib /usr/lib/libSystem.B.dylib "
status=0
for module in bisample limitxy profcost; do
  file="$dir/$module.mexmaci64"
  problems=""
  if [ ! -f "$file" ]; then
    echo "FAIL $module: $file is missing"
    status=1
    continue
  fi
  header=$("$otool" -hv "$file" | tail -n 1)
  grep -q 'MH_MAGIC_64' <<<"$header" || problems+=" not 64-bit Mach-O;"
  grep -q 'X86_64' <<<"$header" || problems+=" not x86-64;"
  grep -qw 'BUNDLE' <<<"$header" || problems+=" not a bundle: $header;"
  commands=$("$otool" -l "$file")
  # The minimum version: LC_VERSION_MIN_MACOSX (older targets) or
  # LC_BUILD_VERSION.
  minimum=$(awk '/cmd LC_VERSION_MIN_MACOSX/ {v = 1} v && $1 == "version" {print $2; exit}
                 /cmd LC_BUILD_VERSION/ {b = 1} b && $1 == "minos" {print $2; exit}' <<<"$commands")
  [ "$minimum" = "$min_version" ] || problems+=" minimum macOS '$minimum', expected $min_version;"
  if grep -q 'cmd LC_RPATH' <<<"$commands"; then
    problems+=" has a run path (LC_RPATH);"
  fi
  libraries=$("$otool" -L "$file" | tail -n +2 | awk '{print $1}' | tr '\n' ' ')
  [ "$libraries" = "$expected_libraries" ] || problems+=" links: $libraries;"
  exports=$("$nm" -gU "$file" | awk '{print $3}' | tr '\n' ' ')
  [ "$exports" = "_mexFunction " ] || problems+=" exports: $exports;"
  unbound=$("$nm" -m "$file" | grep '(undefined)' | grep -Ev '\(from lib(mx|mex|mat|System)\)$')
  [ -z "$unbound" ] || problems+=" undefined symbols not bound to a linked library: $unbound;"
  fma=$("$objdump" -d --no-show-raw-insn "$file" | grep -Ec '\svf(n)?m(add|sub)')
  [ "$fma" -eq 0 ] || problems+=" $fma fused multiply-add instructions;"
  if [ -n "$problems" ]; then
    echo "FAIL $module:$problems"
    status=1
  else
    echo "PASS $module: $header; macOS $minimum; exports $exports; links $libraries"
  fi
done
exit $status
