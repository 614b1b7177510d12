// Faults found by the sanitizer suite and the fuzz targets, each kept as the
// smallest case that showed it. These matter most in the sanitizer build
// (scripts/ci/40-sanitize.sh), where the undefined behaviour itself aborts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bits.h"
#include "kernels.h"

namespace edgekit {
namespace {

// The AVX-512 sampling pass prefetches the point 2048 places ahead and took
// its column and row as the truncated coordinate minus 1 in 32-bit arithmetic:
// for a NaN, infinite or huge coordinate the truncation is INT32_MIN, and
// INT32_MIN - 1 overflowed (a signed overflow, reported by UBSan). Such points
// sample as +0.0 and must not get near an index computation that can overflow,
// on any path. The image is larger than the L2 cache and the first points
// jump between columns 1 and 10, so that the vector paths take the far
// prefetch; on the flat image each samples 2.5.
TEST(Regressions, FarAheadPointsWithUnrepresentableCoordinatesSampleAsZero) {
  const std::int32_t columns = 80000;  // 1.28 MB of doubles
  const std::vector<double> pixels(2 * columns, 2.5);
  const MatrixView image = {2, columns, pixels.data()};
  const double unrepresentable[] = {NaN,    -NaN,         Inf,           -Inf,         1e300,
                                    -1e300, 2147483648.0, -2147483649.0, -2147483648.0};
  const std::int32_t count = 2048 + 64;
  std::vector<double> x(count, 1.5);
  std::vector<double> y(count, 1.5);
  for (std::int32_t k = 1; k < 2048; k += 2) {
    x[k] = 10.5;
  }
  for (std::int32_t k = 2048; k < count; ++k) {
    const double coordinate = unrepresentable[k % 9];
    // Both coordinates, and each on its own with the other inside.
    x[k] = k % 3 == 1 ? 2.0 : coordinate;
    y[k] = k % 3 == 2 ? 1.0 : coordinate;
  }
  for (int path = 0; path <= kernelPathCount; ++path) {
    if (path < kernelPathCount && !kernelPathAvailable(static_cast<KernelPath>(path))) {
      continue;
    }
    const std::string name =
        path < kernelPathCount ? kernelPathName(static_cast<KernelPath>(path)) : "default";
    std::vector<double> samples(count, -1.0);
    if (path < kernelPathCount) {
      sampleBilinearPointsOn(static_cast<KernelPath>(path), image, x.data(), y.data(), count,
                             samples.data());
    } else {
      sampleBilinearPoints(image, x.data(), y.data(), count, samples.data());
    }
    for (std::int32_t k = 0; k < 2048; ++k) {
      ASSERT_EQ(samples[k], 2.5) << name << ": point " << k << " inside the image";
    }
    for (std::int32_t k = 2048; k < count; ++k) {
      ASSERT_EQ(bitsOf(samples[k]), 0u)
          << name << ": point " << k << " at (" << x[k] << ", " << y[k] << ") samples as +0.0";
    }
  }
}

}  // namespace
}  // namespace edgekit
