# 64-bit Windows, cross-built with the mingw-w64 x86-64 toolchain: .mexw64 DLLs
# with the SSE2, AVX2 and AVX-512 kernels and the processor-feature dispatch.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(EDGEKIT_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the mingw-w64 tools")
# Posix threads, as MSYS2's compilers have them: GoogleTest, built for the
# kernel tests under Wine, needs std::mutex, which the win32 thread model of
# GCC 12 lacks. The modules link the thread library statically like the rest
# of the runtime and import nothing more.
set(EDGEKIT_MINGW_THREADS posix)

# 64-bit Windows keeps the stack 16-byte aligned only, and GCC does not
# realign it for 32- and 64-byte vectors (GCC bug 54412): an aligned move of
# such a vector to or from the stack can fault. Debian's GCC 12 for this
# target already writes the unaligned forms in our kernels; the assembler
# option makes it hold for every object whatever wrote it, at no cost on
# aligned data, and the binary check (tests/binaries/check-windows.sh) fails
# on any aligned 32- or 64-byte move left in a module.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
