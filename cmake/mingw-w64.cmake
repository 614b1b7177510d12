# What both mingw-w64 toolchains share; the caller sets the platform,
# EDGEKIT_MINGW_PREFIX and EDGEKIT_MINGW_THREADS (which of Debian's two builds
# of the compilers, win32 or posix threads) first. The modules are DLLs that
# import the host's libmx.dll and libmex.dll and carry the toolchain's runtime
# inside (-static, in mex/), so no mingw DLL is needed at run time; so do the
# test programs, which run under Wine, where there is none either.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(mingw_tools ${EDGEKIT_MINGW_PREFIX})
find_program(CMAKE_C_COMPILER NAMES ${mingw_tools}-gcc-${EDGEKIT_MINGW_THREADS} ${mingw_tools}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_tools}-g++-${EDGEKIT_MINGW_THREADS} ${mingw_tools}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${EDGEKIT_MINGW_PREFIX}-windres)
find_program(EDGEKIT_DLLTOOL NAMES ${EDGEKIT_MINGW_PREFIX}-dlltool)
find_program(EDGEKIT_OBJDUMP NAMES ${EDGEKIT_MINGW_PREFIX}-objdump)

# The target's headers and libraries sit beside the tools, under the prefix.
get_filename_component(mingw_bin_dir ${CMAKE_C_COMPILER} DIRECTORY)
get_filename_component(mingw_root ${mingw_bin_dir}/../${EDGEKIT_MINGW_PREFIX} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
