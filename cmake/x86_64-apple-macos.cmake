# Intel macOS: .mexmaci64 bundles with the SSE2, AVX2 and AVX-512 kernels and
# the processor-feature dispatch.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(EDGEKIT_MACOS_MIN_VERSION 10.13 CACHE STRING "Oldest macOS the modules run on")
include(${CMAKE_CURRENT_LIST_DIR}/apple-macos.cmake)
