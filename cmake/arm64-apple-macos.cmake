# Apple silicon macOS: .mexmaca64 bundles, plain kernels. macOS 11 is the first
# release on arm64. The system loads arm64 code only with a code signature;
# ld64.lld signs arm64 images ad hoc as it links them, and the binary check
# (tests/binaries/check-macos.sh) verifies the signature. clang contracts
# a * b + c into a fused multiply-add on arm64 unless told not to; the
# project's -ffp-contract=off reaches every compile line of this build too.
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(EDGEKIT_MACOS_MIN_VERSION 11.0 CACHE STRING "Oldest macOS the modules run on")
include(${CMAKE_CURRENT_LIST_DIR}/apple-macos.cmake)
