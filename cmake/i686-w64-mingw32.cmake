# 32-bit Windows, cross-built with the mingw-w64 i686 toolchain. The modules
# come out as .mexw32 DLLs that import the host's libmx.dll and libmex.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(EDGEKIT_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "Prefix of the mingw-w64 tools")
find_program(CMAKE_C_COMPILER NAMES ${EDGEKIT_MINGW_PREFIX}-gcc ${EDGEKIT_MINGW_PREFIX}-gcc-win32)
find_program(CMAKE_CXX_COMPILER NAMES ${EDGEKIT_MINGW_PREFIX}-g++ ${EDGEKIT_MINGW_PREFIX}-g++-win32)
find_program(CMAKE_RC_COMPILER NAMES ${EDGEKIT_MINGW_PREFIX}-windres)
find_program(EDGEKIT_DLLTOOL NAMES ${EDGEKIT_MINGW_PREFIX}-dlltool)
find_program(EDGEKIT_OBJDUMP NAMES ${EDGEKIT_MINGW_PREFIX}-objdump)

# Arithmetic on the x87 unit, as the host runs it: no SSE math. Where the
# kernels round is set in core/ (x87_rounding.h, CMakeLists.txt).
set(CMAKE_C_FLAGS_INIT "-mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-mfpmath=387")

# The target's headers and libraries sit beside the tools, under the prefix.
get_filename_component(mingw_bin_dir ${CMAKE_C_COMPILER} DIRECTORY)
get_filename_component(mingw_root ${mingw_bin_dir}/../${EDGEKIT_MINGW_PREFIX} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
