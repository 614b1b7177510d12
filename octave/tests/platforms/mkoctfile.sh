#!/usr/bin/env bash
# Stands in for the mkoctfile of Octave on another platform, with this
# project's cross toolchains: answers the -p questions the package's Makefile
# asks, and compiles (-c) and links (--mex) as that platform's mkoctfile does.
# The platform is a row of the build's platform table, which the build passes
# in the environment: EDGEKIT_PLATFORM_SYSTEM, _PROCESSOR, _TRIPLE, _MIN_OS
# and _OCTAVE_HOST (the host type Octave reports there, a make pattern).
#   Darwin   clang, a Mach-O bundle whose host functions are looked up at
#            load (-bundle -undefined dynamic_lookup);
#   Windows  MinGW g++, a DLL linked against the host's import libraries
#            (made from the build's definition files, in
#            $EDGEKIT_HOST_DEFINITIONS).
# The gateways see the project's own mex.h (host/include); macOS builds
# without an SDK, as the cross build does (cmake/apple-macos.cmake); the
# clang of current Xcode refuses another processor's instruction-set option
# (-mavx2 for arm64), where Debian's clang only warns it unused, so that
# warning is an error here.
#   mkoctfile.sh -p VAR | -c -o OUT SOURCE | --mex -o OUT SOURCE [OBJECT|-Wl,...]...
# CXXFLAGS comes from the environment, as for mkoctfile.
set -euo pipefail
project=$(cd "$(dirname "$0")/../../.." && pwd)
system=${EDGEKIT_PLATFORM_SYSTEM:?} triple=${EDGEKIT_PLATFORM_TRIPLE:?}
# Octave's host type: the row's pattern, its wildcard taken as empty.
host=${EDGEKIT_PLATFORM_OCTAVE_HOST:?}
host=${host//%/}
first() {  # the first of the named programs that exists
  local name
  for name in "$@"; do
    command -v "$name" && return 0
  done
  echo "mkoctfile.sh: none of $* found" >&2
  return 1
}
case $system in
  Darwin)
    cxx=("$(first clang++ clang++-16 clang++-15 clang++-14)" "--target=$triple${EDGEKIT_PLATFORM_MIN_OS:?}")
    own=(-nostdinc++ -nostdlibinc -isystem "$project/host/macos/include" -fno-threadsafe-statics
         -Werror=unused-command-line-argument)
    link=(-bundle -undefined dynamic_lookup "-fuse-ld=$(first ld64.lld ld64.lld-16 ld64.lld-15 ld64.lld-14)"
          -mlinker-version=609 -nostdlib "$project/host/macos/libSystem.tbd")
    libraries=()
    ;;
  Windows)
    cxx=("$(first "$triple-g++-posix" "$triple-g++")")
    own=(-DPSAPI_VERSION=1 -D__USE_MINGW_ANSI_STDIO=1)
    # As MSYS2's Octave links a module: a DLL against the import libraries
    # of liboctinterp and liboctave, where the host functions the gateways
    # call here are the test host's libmx and libmex.
    # (--default-image-base-high too, which Debian 12's MinGW ld lacks.)
    link=(-shared -pipe -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
    imports=${TMPDIR:-/tmp}/edgekit-mkoctfile-$triple-$$
    mkdir -p "$imports"
    trap 'rm -rf "$imports"' EXIT
    for library in libmx libmex; do
      "$(first "$triple-dlltool")" -d "${EDGEKIT_HOST_DEFINITIONS:?}/$library.def" \
        -l "$imports/$library.dll.a"
    done
    libraries=(-L"$imports" -lmx -lmex)
    ;;
  *) echo "mkoctfile.sh: no stand-in for $system" >&2; exit 2 ;;
esac

compile=("${cxx[@]}" "${own[@]}" -I"$project/host/include" ${CXXFLAGS:-})
case $1 in
  -p)
    case $2 in
      CXXFLAGS) [ "$system" = Windows ] && echo "-march=x86-64 -mtune=generic -O2 -pipe" ||
        echo "-g -O2" ;;
      CANONICAL_HOST_TYPE) echo "$host" ;;
      API_VERSION) echo "api-v59" ;;
      *) echo "mkoctfile.sh: unknown variable '$2'" >&2; exit 1 ;;
    esac
    ;;
  -c)
    [ "$2" = -o ] || { echo "mkoctfile.sh: -c wants -o OUT SOURCE" >&2; exit 2; }
    set -x
    "${compile[@]}" -c -o "$3" "$4"
    ;;
  --mex)
    [ "$2" = -o ] || { echo "mkoctfile.sh: --mex wants -o OUT SOURCE" >&2; exit 2; }
    out=$3 source=$4
    shift 4
    set -x
    "${compile[@]}" -c -o "${out%.mex}.o" "$source"
    "${cxx[@]}" "${link[@]}" -o "$out" "${out%.mex}.o" "$@" "${libraries[@]}"
    ;;
  *) echo "mkoctfile.sh: unknown option $1" >&2; exit 2 ;;
esac
