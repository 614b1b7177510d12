# 32-bit Windows, cross-built with the mingw-w64 i686 toolchain: DLLs
# (the win32 row of cmake/Platforms.cmake, which holds its x87 option too).
include(${CMAKE_CURRENT_LIST_DIR}/Platforms.cmake)
edgekit_toolchain_platform(win32)
set(EDGEKIT_MINGW_PREFIX ${EDGEKIT_TRIPLE} CACHE STRING "Prefix of the mingw-w64 tools")
# Win32 threads, Debian's default build of the compilers; nothing built here
# for 32-bit Windows needs std::mutex.
set(EDGEKIT_MINGW_THREADS win32)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
