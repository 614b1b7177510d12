#!/usr/bin/env bash
# Builds the Octave package's sources as Octave on another platform would
# (its Makefile, run by make with MKOCTFILE set to mkoctfile.sh for the
# platform), then checks the modules: the platform's kind of module file,
# mexFunction its only export, no fused multiply-add, and on 64-bit Windows
# no aligned 32- or 64-byte vector move. Fails on any flag the platform's
# compiler or linker refuses. The platform's row comes in the environment, as
# mkoctfile.sh reads it.
#   build-package.sh <platform> <archive> <work-dir> <objdump> <module>...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../tests/binaries/checks.sh"
platform=$1 archive=$2 work=$3 objdump=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
tar -xzf "$archive" -C "$work" || exit 1
src=$(echo "$work"/*/src)
if ! make -C "$src" MKOCTFILE="$here/mkoctfile.sh" >"$work/make.log" 2>&1; then
  cat "$work/make.log"
  echo "FAIL the package does not build for $platform"
  exit 1
fi
system=${EDGEKIT_PLATFORM_SYSTEM:?}
arch=${EDGEKIT_PLATFORM_PROCESSOR:?}
check_module() {
  local file=$2 headers exports
  case $system in
    Darwin)
      headers=$("$objdump" --macho --private-header "$file")
      grep -qw BUNDLE <<<"$headers" || problems+=" not a Mach-O bundle;"
      grep -qiw "$(sed 's/x86_64/X86_64/;s/arm64/ARM64/' <<<"$arch")" <<<"$headers" ||
        problems+=" not for $arch;"
      exports=$("$objdump" --macho --exports-trie "$file" | awk 'on && NF {print $NF} /Exports trie/ {on = 1}' |
        tr '\n' ' ')
      [ "$exports" = "_mexFunction " ] || problems+=" exports: $exports;"
      ;;
    Windows)
      headers=$("$objdump" -p "$file")
      grep -q 'file format pei-x86-64$' <<<"$headers" || problems+=" not a 64-bit PE file;"
      grep -A8 '^Characteristics' <<<"$headers" | grep -qw DLL || problems+=" not a DLL;"
      exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
        sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | tr '\n' ' ')
      [ "$exports" = "mexFunction " ] || problems+=" exports: $exports;"
      aligned=$(aligned_vector_moves "$objdump" "$file")
      [ "$aligned" -eq 0 ] || problems+=" $aligned aligned 32- or 64-byte vector moves;"
      ;;
  esac
  exports=${exports% }
  fma=$(fma_count "$objdump" "$arch" "$file")
  [ "$fma" = 0 ] || problems+=" ${fma:-uncounted} fused multiply-add instructions;"
  summary="$platform module, exports $exports alone, no fused multiply-add"
}
check_each_module "$src" .mex "$@"
