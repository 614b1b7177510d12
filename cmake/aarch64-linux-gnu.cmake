# 64-bit Arm Linux, cross-built with Debian's GNU toolchain for it and
# run here under user-mode emulation: the kernels' plain path, as on Apple
# silicon, proved on the arithmetic of an arm64 processor. No archive: the
# build exists to run the kernel tests and the modules (the aarch64 row of
# cmake/Platforms.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Platforms.cmake)
edgekit_toolchain_platform(aarch64)

set(EDGEKIT_GNU_PREFIX ${EDGEKIT_TRIPLE} CACHE STRING "Prefix of the cross tools")
find_program(CMAKE_C_COMPILER NAMES ${EDGEKIT_GNU_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${EDGEKIT_GNU_PREFIX}-g++ REQUIRED)

# The target's headers and libraries sit beside the tools, under the prefix
# (where the emulator finds the programs' shared libraries too).
get_filename_component(gnu_bin_dir ${CMAKE_C_COMPILER} DIRECTORY)
get_filename_component(gnu_root ${gnu_bin_dir}/../${EDGEKIT_GNU_PREFIX} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${gnu_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
