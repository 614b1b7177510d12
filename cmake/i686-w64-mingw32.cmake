# 32-bit Windows, cross-built with the mingw-w64 i686 toolchain: .mexw32 DLLs.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(EDGEKIT_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "Prefix of the mingw-w64 tools")
# Win32 threads, Debian's default build of the compilers; nothing built here
# for 32-bit Windows needs std::mutex.
set(EDGEKIT_MINGW_THREADS win32)

# Arithmetic on the x87 unit, as the host runs it: no SSE math. Where the
# kernels round is set in core/ (x87_rounding.h, CMakeLists.txt).
set(CMAKE_C_FLAGS_INIT "-mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-mfpmath=387")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
