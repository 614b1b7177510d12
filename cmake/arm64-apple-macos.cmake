# Apple silicon macOS: bundles, plain kernels: the maca64 row of
# cmake/Platforms.cmake. The system loads arm64 code only with a code signature;
# ld64.lld signs arm64 images ad hoc as it links them, and the binary check
# (tests/binaries/check-macos.sh) verifies the signature. clang contracts
# a * b + c into a fused multiply-add on arm64 unless told not to; the
# project's -ffp-contract=off reaches every compile line of this build too.
include(${CMAKE_CURRENT_LIST_DIR}/Platforms.cmake)
edgekit_toolchain_platform(maca64)
include(${CMAKE_CURRENT_LIST_DIR}/apple-macos.cmake)
