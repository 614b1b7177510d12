# The platforms the modules are built for, one row each: what the host calls
# the platform, the system and processor (as the toolchain file sets them),
# the toolchain file in cmake/ for its cross build, the modules' file
# extension, the release archive's platform and format (none: not released),
# the oldest system the modules run on, and how its test programs run on the
# Linux build machine (cmake/CrossBuilds.cmake):
#   native        this build, the reference of the others;
#   wine, wine64  under Wine, 32- or 64-bit; X87_PRECISIONS runs them at each
#                 x87 precision a host may set;
#   qemu-aarch64  under user-mode emulation;
#   none          not run: checked only.
# KERNEL_TESTS adds the kernel tests to the programs run. GCC_OPTIONS go on
# every compile of the platform, native or cross.
#
# Read by the toolchain files (before project(): the system, processor and
# minimum), the top-level CMakeLists.txt (edgekit_select_platform: this
# build's row), mex/, packaging/, and the cross builds with their binary
# checks.

set(EDGEKIT_PLATFORMS "")
macro(edgekit_platform name)
  cmake_parse_arguments(_platform "KERNEL_TESTS"
                        "SYSTEM;PROCESSOR;TOOLCHAIN;SUFFIX;ARCHIVE;MIN_OS;RUN"
                        "X87_PRECISIONS;GCC_OPTIONS" ${ARGN})
  list(APPEND EDGEKIT_PLATFORMS ${name})
  foreach(_field SYSTEM PROCESSOR TOOLCHAIN SUFFIX ARCHIVE MIN_OS RUN X87_PRECISIONS GCC_OPTIONS
                 KERNEL_TESTS)
    set(EDGEKIT_${name}_${_field} ${_platform_${_field}})
  endforeach()
endmacro()

edgekit_platform(glnxa64 SYSTEM Linux PROCESSOR x86_64 SUFFIX .mexa64 ARCHIVE glnxa64.tar.gz
  RUN native)

# x87 arithmetic, as the host runs it: no SSE math, no double passing through
# another unit. The kernels round to double where the rule says with
# EDGEKIT_ROUND_TO_DOUBLE (core/x87_rounding.h), so they build at the release
# level like the rest; not -ffloat-store, which rounds every product on its
# own where the rule rounds a term and its addition once.
edgekit_platform(win32 SYSTEM Windows PROCESSOR x86 TOOLCHAIN i686-w64-mingw32.cmake
  SUFFIX .mexw32 ARCHIVE win32.zip RUN wine X87_PRECISIONS 53 64
  GCC_OPTIONS -mfpmath=387)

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
  SUFFIX .mexw64 ARCHIVE win64.zip RUN wine64 KERNEL_TESTS
  GCC_OPTIONS -Wa,-muse-unaligned-vector-move)

# macOS 11 is the first release on Apple silicon.
edgekit_platform(maci64 SYSTEM Darwin PROCESSOR x86_64 TOOLCHAIN x86_64-apple-macos.cmake
  SUFFIX .mexmaci64 ARCHIVE maci64.zip MIN_OS 10.13 RUN none)
edgekit_platform(maca64 SYSTEM Darwin PROCESSOR arm64 TOOLCHAIN arm64-apple-macos.cmake
  SUFFIX .mexmaca64 ARCHIVE maca64.zip MIN_OS 11.0 RUN none)

# Linux on Arm, for no host of ours: the plain kernels on an Arm processor's
# arithmetic, as on Apple silicon, tested here.
edgekit_platform(aarch64 SYSTEM Linux PROCESSOR aarch64 TOOLCHAIN aarch64-linux-gnu.cmake
  SUFFIX .mexa64 RUN qemu-aarch64 KERNEL_TESTS)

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

# In a toolchain file: the system and processor of the platform's row, and
# its minimum macOS, which a cache entry may override.
macro(edgekit_toolchain_platform name)
  set(CMAKE_SYSTEM_NAME ${EDGEKIT_${name}_SYSTEM})
  set(CMAKE_SYSTEM_PROCESSOR ${EDGEKIT_${name}_PROCESSOR})
  if(EDGEKIT_${name}_SYSTEM STREQUAL "Darwin")
    set(EDGEKIT_MACOS_MIN_VERSION ${EDGEKIT_${name}_MIN_OS} CACHE STRING
        "Oldest macOS the modules run on")
  endif()
endmacro()

# This build's platform (EDGEKIT_PLATFORM, empty for a system and processor
# no row has), processor family (EDGEKIT_PROCESSOR) and module extension
# (EDGEKIT_PLATFORM_SUFFIX: on a processor no row has, that of the system's
# first row), and the platform's compile options.
macro(edgekit_select_platform)
  edgekit_processor(EDGEKIT_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
  # Windows names the machine (AMD64) where a 32-bit compiler builds for x86.
  if(EDGEKIT_PROCESSOR STREQUAL "x86_64" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(EDGEKIT_PROCESSOR x86)
  endif()
  set(EDGEKIT_PLATFORM "")
  set(EDGEKIT_PLATFORM_SUFFIX "")
  foreach(_name ${EDGEKIT_PLATFORMS})
    if(NOT EDGEKIT_${_name}_SYSTEM STREQUAL CMAKE_SYSTEM_NAME)
      continue()
    endif()
    if(NOT EDGEKIT_PLATFORM_SUFFIX)
      set(EDGEKIT_PLATFORM_SUFFIX ${EDGEKIT_${_name}_SUFFIX})
    endif()
    edgekit_processor(_processor ${EDGEKIT_${_name}_PROCESSOR})
    if(_processor STREQUAL EDGEKIT_PROCESSOR)
      set(EDGEKIT_PLATFORM ${_name})
      set(EDGEKIT_PLATFORM_SUFFIX ${EDGEKIT_${_name}_SUFFIX})
      break()
    endif()
  endforeach()
  if(EDGEKIT_PLATFORM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(${EDGEKIT_${EDGEKIT_PLATFORM}_GCC_OPTIONS})
  endif()
endmacro()
