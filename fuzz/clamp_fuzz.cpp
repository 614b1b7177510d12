// clampCoordinate, and clampCoordinateArrays on every instruction-set path
// this processor runs, on any values and bounds. Each
// result must be what the clamp's table of cases gives: NaN stays NaN bit for
// bit, a NaN bound leaves the lower clamp alone, a bound below 1 wins, and
// otherwise the result lies in [1, bound]. The arrays are exactly sized, so a
// read or write past X, Y or either output is an AddressSanitizer report.
#include <cstddef>
#include <cstdint>

#include "fuzz_values.h"
#include "kernels.h"
#include "reference.h"

using namespace edgekit;  // the kernels under test

namespace {

double fuzzBound(FuzzedDataProvider &input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return fromBits(input.ConsumeIntegral<std::uint64_t>());
    case 1:
      return specialValue(input);
    default:
      return nearWholeNumber(input, input.ConsumeIntegralInRange(-2, 40));
  }
}

void requireClamped(double value, double bound, double clamped) {
  const double expected = referenceClamp(value, bound);
  // The clamp returns one of its operands or 1, so even a NaN keeps its bits.
  if (bitsOf(clamped) != bitsOf(expected)) {
    std::fprintf(stderr, "value %.17g (0x%016llx), bound %.17g (0x%016llx)\n", value,
                 static_cast<unsigned long long>(bitsOf(value)), bound,
                 static_cast<unsigned long long>(bitsOf(bound)));
    fuzzFailure("clamped value", clamped, expected);
  }
  if (!std::isnan(value) && !std::isnan(bound) && bound >= 1.0) {
    FUZZ_REQUIRE(clamped >= 1.0 && clamped <= bound, "a clamped value lies in [1, bound]");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  const double upperX = fuzzBound(input);
  const double upperY = fuzzBound(input);
  const std::int32_t rows = input.ConsumeIntegralInRange(0, 12);
  const std::int32_t cols = input.ConsumeIntegralInRange(0, 12);
  const bool clampY = input.ConsumeBool();
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const std::size_t leadX = input.ConsumeIntegralInRange(0, 3);
  const std::size_t leadY = input.ConsumeIntegralInRange(0, 3);
  const std::size_t leadOut = input.ConsumeIntegralInRange(0, 3);

  // Up to 64 values from the fuzzer, repeated over larger arrays. (The
  // streaming-store pass of the vector paths, from 2^18 values on, is too slow
  // to fuzz; tests/core/test_fast_paths.cpp runs it at every alignment.)
  double pattern[2][64];
  const std::size_t patternLength = count < 64 ? count : 64;
  for (std::size_t k = 0; k < patternLength; ++k) {
    pattern[0][k] = fuzzCoordinate(input, 40);
    pattern[1][k] = fuzzCoordinate(input, 40);
  }
  const ExactDoubles x = exactDoubles(count, leadX);
  // Without a Y output, Y is not read: give it no element at all.
  const ExactDoubles y = exactDoubles(clampY ? count : 0, leadY);
  for (std::size_t k = 0; k < count; ++k) {
    x[k] = pattern[0][k % patternLength];
    if (clampY) {
      y[k] = pattern[1][k % patternLength];
    }
  }
  const ExactDoubles xBefore = exactDoubles(x.count);
  const ExactDoubles yBefore = exactDoubles(y.count);
  if (count > 0) {
    std::memcpy(xBefore.data(), x.data(), x.count * sizeof(double));
    if (clampY) {
      std::memcpy(yBefore.data(), y.data(), y.count * sizeof(double));
    }
  }

  for (std::size_t k = 0; k < patternLength; ++k) {
    requireClamped(x[k], upperX, clampCoordinate(x[k], upperX));
  }

  const MatrixView xView = {rows, cols, x.data()};
  for (int path = -1; path < kernelPathCount; ++path) {
    // -1: the dispatching entry the modules call.
    if (path >= 0 && !kernelPathAvailable(static_cast<KernelPath>(path))) {
      continue;
    }
    const ExactDoubles clampedX = exactDoubles(count, leadOut);
    const ExactDoubles clampedY = exactDoubles(clampY ? count : 0, 3 - leadOut);
    double *const yOutput = clampY ? clampedY.data() : nullptr;
    if (path < 0) {
      clampCoordinateArrays(xView, y.data(), upperX, upperY, clampedX.data(), yOutput);
    } else {
      clampCoordinateArraysOn(static_cast<KernelPath>(path), xView, y.data(), upperX, upperY,
                              clampedX.data(), yOutput);
    }
    for (std::size_t k = 0; k < count; ++k) {
      requireClamped(x[k], upperX, clampedX[k]);
      if (clampY) {
        requireClamped(y[k], upperY, clampedY[k]);
      }
    }
  }
  FUZZ_REQUIRE(sameBits(x.data(), xBefore.data(), x.count), "X is only read");
  FUZZ_REQUIRE(sameBits(y.data(), yBefore.data(), y.count), "Y is only read");
  return 0;
}
