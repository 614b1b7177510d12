# Intel macOS: bundles with the SSE2, AVX2 and AVX-512 kernels and
# the processor-feature dispatch: the maci64 row of cmake/Platforms.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/Platforms.cmake)
edgekit_toolchain_platform(maci64)
include(${CMAKE_CURRENT_LIST_DIR}/apple-macos.cmake)
