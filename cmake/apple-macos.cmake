# What both macOS toolchains share; the caller sets the platform
# (edgekit_toolchain_platform) first. Cross-built with clang and lld's Mach-O
# linker (ld64.lld), without a macOS SDK: the modules need only a few C
# declarations, which host/macos/include gives, and link the host and system
# libraries through the text stubs in host/macos/.
set(CMAKE_OSX_ARCHITECTURES ${CMAKE_SYSTEM_PROCESSOR} CACHE STRING "")
set(CMAKE_OSX_DEPLOYMENT_TARGET ${EDGEKIT_MACOS_MIN_VERSION} CACHE STRING "")
# No SDK: keep CMake from asking xcrun for one.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")

set(triple ${EDGEKIT_TRIPLE}${EDGEKIT_MACOS_MIN_VERSION})
find_program(CMAKE_C_COMPILER NAMES clang clang-14 clang-15 clang-16)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 clang++-15 clang++-16)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# clang looks for ld64.lld by that name; Debian ships it versioned too.
find_program(EDGEKIT_LD64_LLD NAMES ld64.lld ld64.lld-14 ld64.lld-15 ld64.lld-16 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 llvm-ar-15 llvm-ar-16)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 llvm-ranlib-15 llvm-ranlib-16)
find_program(CMAKE_INSTALL_NAME_TOOL NAMES llvm-install-name-tool llvm-install-name-tool-14
                                           llvm-install-name-tool-15)

set(EDGEKIT_MACOS_STUBS ${CMAKE_CURRENT_LIST_DIR}/../host/macos)
get_filename_component(EDGEKIT_MACOS_STUBS ${EDGEKIT_MACOS_STUBS} ABSOLUTE)

# None of the build machine's headers: the compiler's own (stddef.h, stdint.h,
# stdarg.h, stdbool.h) and ours. Statics are made without the C++ runtime's
# guard functions, which live outside the system library.
set(macos_compile "-nostdinc++ -nostdlibinc -isystem ${EDGEKIT_MACOS_STUBS}/include")
set(macos_compile "${macos_compile} -fno-threadsafe-statics")
set(CMAKE_C_FLAGS_INIT "${macos_compile}")
set(CMAKE_CXX_FLAGS_INIT "${macos_compile}")

# -mlinker-version makes clang pass the target as -platform_version, which
# ld64.lld wants. The system library comes from its stub; no C++ runtime.
set(macos_link "-fuse-ld=${EDGEKIT_LD64_LLD} -mlinker-version=609 -nostdlib")
# The compile flags reach the link line too, where the include options mean nothing.
set(macos_link "${macos_link} -Wno-unused-command-line-argument")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${macos_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${macos_link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${macos_link}")
set(CMAKE_C_STANDARD_LIBRARIES "${EDGEKIT_MACOS_STUBS}/libSystem.tbd" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "${EDGEKIT_MACOS_STUBS}/libSystem.tbd" CACHE STRING "")

# Nothing to run here: compiler checks build static libraries only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
