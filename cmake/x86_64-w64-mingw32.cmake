# 64-bit Windows, cross-built with the mingw-w64 x86-64 toolchain: DLLs
# with the SSE2, AVX2 and AVX-512 kernels and the processor-feature dispatch
# (the win64 row of cmake/Platforms.cmake, which holds its assembler option
# too, for native builds as well).
include(${CMAKE_CURRENT_LIST_DIR}/Platforms.cmake)
edgekit_toolchain_platform(win64)
set(EDGEKIT_MINGW_PREFIX ${EDGEKIT_TRIPLE} CACHE STRING "Prefix of the mingw-w64 tools")
# Posix threads, as MSYS2's compilers have them: GoogleTest, built for the
# kernel tests under Wine, needs std::mutex, which the win32 thread model of
# GCC 12 lacks. The modules link the thread library statically like the rest
# of the runtime and import nothing more.
set(EDGEKIT_MINGW_THREADS posix)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
