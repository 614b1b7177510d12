#!/usr/bin/env bash
# macOS modules: Mach-O bundles for the given architecture and minimum macOS
# version, exporting _mexFunction alone, linking exactly @rpath/libmx.dylib,
# @rpath/libmex.dylib, @rpath/libmat.dylib and the system library, every
# undefined symbol bound to one of them, no run path of their own and no
# fused multiply-add instruction. arm64 bundles must also carry a valid
# ad-hoc code signature: Apple silicon loads no unsigned code.
#   check-macos.sh <llvm-otool> <llvm-nm> <llvm-objdump> <x86_64|arm64> <min-version>
#                  <module-dir> <suffix> <module>...
set -u
. "$(dirname "$0")/checks.sh"
otool=$1
nm=$2
objdump=$3
arch=$4
min_version=$5
dir=$6
suffix=$7
shift 7
expected_libraries="@rpath/libmx.dylib @rpath/libmex.dylib @rpath/libmat.dylib /usr/lib/libSystem.B.dylib "
case $arch in
  x86_64) cpu=X86_64 ;;
  arm64) cpu=ARM64 ;;
  *) echo "check-macos.sh: unknown architecture $arch"; exit 2 ;;
esac

# Big-endian fields of the signature, read from the file.
u32_at() { echo $((16#$(od -An -tx1 -j "$2" -N4 "$1" | tr -d ' \n'))); }
u8_at() { echo $((16#$(od -An -tx1 -j "$2" -N1 "$1" | tr -d ' \n'))); }

# The code signature the linker writes: a SuperBlob at LC_CODE_SIGNATURE's
# offset holding a CodeDirectory that hashes every page of the file below the
# signature with SHA-256. Prints what is wrong, nothing when it is valid.
signature_problems() {
  local file=$1 commands=$2
  local dataoff blob count index type offset cd=""
  dataoff=$(awk '/cmd LC_CODE_SIGNATURE/ {s = 1} s && $1 == "dataoff" {print $2; exit}' <<<"$commands")
  if [ -z "$dataoff" ]; then
    echo " no code signature (LC_CODE_SIGNATURE);"
    return
  fi
  blob=$dataoff
  if [ "$(u32_at "$file" "$blob")" -ne $((0xfade0cc0)) ]; then
    echo " code signature is not a SuperBlob;"
    return
  fi
  count=$(u32_at "$file" $((blob + 8)))
  for ((index = 0; index < count; index++)); do
    type=$(u32_at "$file" $((blob + 12 + 8 * index)))
    offset=$(u32_at "$file" $((blob + 16 + 8 * index)))
    [ "$type" -eq 0 ] && cd=$((blob + offset))
  done
  if [ -z "$cd" ] || [ "$(u32_at "$file" "$cd")" -ne $((0xfade0c02)) ]; then
    echo " code signature holds no CodeDirectory;"
    return
  fi
  local flags hash_offset slots limit hash_size hash_type page_shift
  flags=$(u32_at "$file" $((cd + 12)))
  hash_offset=$(u32_at "$file" $((cd + 16)))
  slots=$(u32_at "$file" $((cd + 28)))
  limit=$(u32_at "$file" $((cd + 32)))
  hash_size=$(u8_at "$file" $((cd + 36)))
  hash_type=$(u8_at "$file" $((cd + 37)))
  page_shift=$(u8_at "$file" $((cd + 39)))
  (((flags & 0x2) != 0)) || echo " signature not ad hoc (flags $flags);"
  [ "$hash_type" -eq 2 ] && [ "$hash_size" -eq 32 ] || echo " signature hash is not SHA-256;"
  [ "$limit" -eq "$dataoff" ] || echo " signature covers $limit bytes, not the $dataoff before it;"
  local page=$((1 << page_shift))
  [ "$slots" -eq $(((limit + page - 1) / page)) ] || echo " signature has $slots page hashes;"
  local slot start length expected actual
  for ((slot = 0; slot < slots; slot++)); do
    start=$((slot * page))
    length=$((limit - start < page ? limit - start : page))
    expected=$(od -An -tx1 -j $((cd + hash_offset + slot * 32)) -N32 "$file" | tr -d ' \n')
    actual=$(tail -c +$((start + 1)) "$file" | head -c "$length" | sha256sum | cut -d' ' -f1)
    if [ "$expected" != "$actual" ]; then
      echo " page $slot does not match its signature hash;"
      return
    fi
  done
}

check_module() {
  local module=$1 file=$2
  header=$("$otool" -hv "$file" | tail -n 1)
  grep -q 'MH_MAGIC_64' <<<"$header" || problems+=" not 64-bit Mach-O;"
  grep -qw "$cpu" <<<"$header" || problems+=" not $arch;"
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
  fma=$(fma_count "$objdump" "$arch" "$file")
  [ "$fma" -eq 0 ] || problems+=" $fma fused multiply-add instructions;"
  signature="unsigned"
  if [ "$arch" = arm64 ]; then
    problems+=$(signature_problems "$file" "$commands")
    signature="ad-hoc signature valid"
  fi
  summary="$header; macOS $minimum; exports $exports; links $libraries; $signature"
}
check_each_module "$dir" "$suffix" "$@"
