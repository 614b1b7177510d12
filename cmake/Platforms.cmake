# The platforms the modules are built for, one row each: what the host calls
# the platform, the system and processor (as the toolchain file sets them),
# the toolchain file in cmake/ for its cross build, the target triple (the
# cross tools' prefix; for macOS the compiler target before the version),
# the packages that install its cross tools, the modules' file extension, the
# file that tells its linker the one export (EXPORTS, from the project root;
# edgekit_export_option gives the linker's form), the release archive's
# platform and format (none: not released), the oldest system the modules run
# on, the host type Octave reports there (OCTAVE_HOST, a make pattern: the
# package's Makefile picks its row by it), and how its test programs run on
# the Linux build machine (cmake/CrossBuilds.cmake):
#   native        this build, the reference of the others;
#   wine, wine64  under Wine, 32- or 64-bit; X87_PRECISIONS runs them at each
#                 x87 precision a host may set;
#   qemu-aarch64  under user-mode emulation;
#   none          not run: checked only.
# KERNEL_TESTS adds the kernel tests to the programs run; PACKAGE_TEST builds
# the Octave package as Octave there would, with the cross tools standing in
# for its mkoctfile. GCC_OPTIONS go on every compile of the platform, native,
# cross or the Octave package's.
#
# Read by the toolchain files (before project(): the system, processor,
# triple and minimum), the top-level CMakeLists.txt (edgekit_select_platform:
# this build's row), mex/, packaging/, octave/pkg/, and the cross builds with
# their binary checks. Every row with a toolchain file is cross-built.

set(EDGEKIT_PLATFORMS "")
macro(edgekit_platform name)
  cmake_parse_arguments(_platform "KERNEL_TESTS;PACKAGE_TEST"
                        "SYSTEM;PROCESSOR;TOOLCHAIN;TRIPLE;SUFFIX;EXPORTS;ARCHIVE;MIN_OS;OCTAVE_HOST;RUN"
                        "X87_PRECISIONS;GCC_OPTIONS;PACKAGES" ${ARGN})
  list(APPEND EDGEKIT_PLATFORMS ${name})
  foreach(_field SYSTEM PROCESSOR TOOLCHAIN TRIPLE PACKAGES SUFFIX EXPORTS ARCHIVE MIN_OS
                 OCTAVE_HOST RUN X87_PRECISIONS GCC_OPTIONS KERNEL_TESTS PACKAGE_TEST)
    set(EDGEKIT_${name}_${_field} ${_platform_${_field}})
  endforeach()
endmacro()

edgekit_platform(glnxa64 SYSTEM Linux PROCESSOR x86_64 SUFFIX .mexa64
  EXPORTS mex/mexFunction.map ARCHIVE glnxa64.tar.gz OCTAVE_HOST x86_64-%-linux-gnu RUN native)

# x87 arithmetic, as the host runs it: no SSE math, no double passing through
# another unit. The kernels round to double where the rule says with
# EDGEKIT_ROUND_TO_DOUBLE (core/x87_rounding.h), so they build at the release
# level like the rest; not -ffloat-store, which rounds every product on its
# own where the rule rounds a term and its addition once.
edgekit_platform(win32 SYSTEM Windows PROCESSOR x86 TOOLCHAIN i686-w64-mingw32.cmake
  TRIPLE i686-w64-mingw32 PACKAGES g++-mingw-w64-i686 SUFFIX .mexw32
  EXPORTS host/windows/module32.def ARCHIVE win32.zip OCTAVE_HOST i686-w64-mingw32
  RUN wine X87_PRECISIONS 53 64 GCC_OPTIONS -mfpmath=387)

# 64-bit Windows keeps the stack 16-byte aligned only, and GCC does not
# realign it for 32- and 64-byte vectors (GCC bug 54412): an aligned move of
# such a vector to or from the stack can fault. Debian's GCC 12 for this
# target already writes the unaligned forms in our kernels; the assembler
# option makes it hold for every object whatever wrote it, at no cost on
# aligned data, and the binary check (tests/binaries/check-windows.sh) fails
# on any aligned 32- or 64-byte move left in a module. The threads test runs
# here too; it needs the test host's per-thread state to hold in a DLL built
# with the toolchain's emulated thread-local storage.
edgekit_platform(win64 SYSTEM Windows PROCESSOR x86_64 TOOLCHAIN x86_64-w64-mingw32.cmake
  TRIPLE x86_64-w64-mingw32 PACKAGES g++-mingw-w64-x86-64-posix SUFFIX .mexw64
  EXPORTS host/windows/module64.def ARCHIVE win64.zip OCTAVE_HOST x86_64-w64-mingw32
  RUN wine64 KERNEL_TESTS PACKAGE_TEST GCC_OPTIONS -Wa,-muse-unaligned-vector-move)

# macOS 11 is the first release on Apple silicon.
edgekit_platform(maci64 SYSTEM Darwin PROCESSOR x86_64 TOOLCHAIN x86_64-apple-macos.cmake
  TRIPLE x86_64-apple-macos PACKAGES clang lld llvm SUFFIX .mexmaci64
  EXPORTS host/macos/module.exports ARCHIVE maci64.zip MIN_OS 10.13
  OCTAVE_HOST x86_64-apple-darwin% RUN none PACKAGE_TEST)
edgekit_platform(maca64 SYSTEM Darwin PROCESSOR arm64 TOOLCHAIN arm64-apple-macos.cmake
  TRIPLE arm64-apple-macos PACKAGES clang lld llvm SUFFIX .mexmaca64
  EXPORTS host/macos/module.exports ARCHIVE maca64.zip MIN_OS 11.0
  OCTAVE_HOST aarch64-apple-darwin% RUN none PACKAGE_TEST)

# Linux on Arm, for no host of ours: the plain kernels on an Arm processor's
# arithmetic, as on Apple silicon, tested here.
edgekit_platform(aarch64 SYSTEM Linux PROCESSOR aarch64 TOOLCHAIN aarch64-linux-gnu.cmake
  TRIPLE aarch64-linux-gnu PACKAGES g++-aarch64-linux-gnu SUFFIX .mexa64
  EXPORTS mex/mexFunction.map OCTAVE_HOST aarch64-%-linux-gnu RUN qemu-aarch64 KERNEL_TESTS)

# edgekit_export_option(<variable> <system> <file>): the link option that
# exports what <file> (a row's EXPORTS) lists and nothing else, in the form
# the system's linker takes: a definition file for MinGW's, an exported-
# symbols list for Apple's, a version script for ELF linkers.
function(edgekit_export_option variable system file)
  if(system STREQUAL "Windows")
    set(option -Wl,${file})
  elseif(system STREQUAL "Darwin")
    set(option -Wl,-exported_symbols_list,${file})
  else()
    set(option -Wl,--version-script=${file})
  endif()
  set(${variable} ${option} PARENT_SCOPE)
endfunction()

# edgekit_archive_name(<variable> <archive>): the release archive's file name
# for a row's ARCHIVE.
function(edgekit_archive_name variable archive)
  set(${variable} edgekit-${PROJECT_VERSION}-${archive} PARENT_SCOPE)
endfunction()

# edgekit_processor(<variable> <processor>): the processor family, x86_64,
# x86 or arm64, by any name a system reports for it; otherwise the name as
# given.
function(edgekit_processor variable processor)
  if(processor MATCHES "^(x86_64|AMD64|amd64)$")
    set(processor x86_64)
  elseif(processor MATCHES "^(x86|X86|i[3-6]86)$")
    set(processor x86)
  elseif(processor MATCHES "^(arm64|ARM64|aarch64)$")
    set(processor arm64)
  endif()
  set(${variable} ${processor} PARENT_SCOPE)
endfunction()

# In a toolchain file: the system, processor and triple (EDGEKIT_TRIPLE) of
# the platform's row, and its minimum macOS, which a cache entry may override.
macro(edgekit_toolchain_platform name)
  set(CMAKE_SYSTEM_NAME ${EDGEKIT_${name}_SYSTEM})
  set(CMAKE_SYSTEM_PROCESSOR ${EDGEKIT_${name}_PROCESSOR})
  set(EDGEKIT_TRIPLE ${EDGEKIT_${name}_TRIPLE})
  if(EDGEKIT_${name}_SYSTEM STREQUAL "Darwin")
    set(EDGEKIT_MACOS_MIN_VERSION ${EDGEKIT_${name}_MIN_OS} CACHE STRING
        "Oldest macOS the modules run on")
  endif()
endmacro()

# This build's platform (EDGEKIT_PLATFORM, empty for a system and processor
# no row has), processor family (EDGEKIT_PROCESSOR), module extension and
# export file (EDGEKIT_PLATFORM_SUFFIX, EDGEKIT_PLATFORM_EXPORTS: on a
# processor no row has, those of the system's first row), and the platform's
# compile options.
macro(edgekit_select_platform)
  edgekit_processor(EDGEKIT_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
  # Windows names the machine (AMD64) where a 32-bit compiler builds for x86.
  if(EDGEKIT_PROCESSOR STREQUAL "x86_64" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(EDGEKIT_PROCESSOR x86)
  endif()
  set(EDGEKIT_PLATFORM "")
  set(EDGEKIT_PLATFORM_SUFFIX "")
  set(EDGEKIT_PLATFORM_EXPORTS "")
  foreach(_name ${EDGEKIT_PLATFORMS})
    if(NOT EDGEKIT_${_name}_SYSTEM STREQUAL CMAKE_SYSTEM_NAME)
      continue()
    endif()
    if(NOT EDGEKIT_PLATFORM_SUFFIX)
      set(EDGEKIT_PLATFORM_SUFFIX ${EDGEKIT_${_name}_SUFFIX})
      set(EDGEKIT_PLATFORM_EXPORTS ${EDGEKIT_${_name}_EXPORTS})
    endif()
    edgekit_processor(_processor ${EDGEKIT_${_name}_PROCESSOR})
    if(_processor STREQUAL EDGEKIT_PROCESSOR)
      set(EDGEKIT_PLATFORM ${_name})
      set(EDGEKIT_PLATFORM_SUFFIX ${EDGEKIT_${_name}_SUFFIX})
      set(EDGEKIT_PLATFORM_EXPORTS ${EDGEKIT_${_name}_EXPORTS})
      break()
    endif()
  endforeach()
  if(EDGEKIT_PLATFORM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(${EDGEKIT_${EDGEKIT_PLATFORM}_GCC_OPTIONS})
  endif()
endmacro()
