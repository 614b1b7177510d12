// sampleBilinear, and sampleBilinearPoints on every instruction-set path this
// processor runs, on any image (0 x 0 up to 32 x 32, or one long row or
// column) of any element class and any coordinate bits. Every sample must
// equal the tent-weighted sum of reference.h on the image converted to
// double: on the image inside the sampling domain, with a constant-0 border
// outside it. The image is an exactly sized heap copy, so a read of any
// element outside it is an AddressSanitizer report.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_values.h"
#include "kernel_paths.h"
#include "kernels.h"
#include "reference.h"

using namespace edgekit;  // the kernels under test

namespace {

constexpr int maxPoints = 64;

void requireSample(const ReferenceImage &image, double x, double y, double sample) {
  const double expected = referenceBilinear(image, x, y);
  if (!sameResult(sample, expected)) {
    std::fprintf(stderr, "image %lld x %lld, x = %.17g (0x%016llx), y = %.17g (0x%016llx)\n",
                 static_cast<long long>(image.rows), static_cast<long long>(image.cols), x,
                 static_cast<unsigned long long>(bitsOf(x)), y,
                 static_cast<unsigned long long>(bitsOf(y)));
    fuzzFailure(insideSamplingDomain(image, x, y) ? "sample inside the domain"
                                                  : "sample outside the domain",
                sample, expected);
  }
}

// The image as elements of its class, exactly sized: every fifth element from
// the fuzzer (any bits for singles), the others a pattern; the double image
// becomes their exact double values.
struct TypedPixels {
  std::unique_ptr<unsigned char[]> bytes;
  ImageClass elements;
};

TypedPixels typedPixels(FuzzedDataProvider &input, ImageClass elements, double *pixels,
                        std::size_t count) {
  TypedPixels typed{nullptr, elements};
  withElementType(elements, [&](auto zero) {
    using Element = decltype(zero);
    typed.bytes.reset(new unsigned char[count * sizeof(Element)]);
    for (std::size_t k = 0; k < count; ++k) {
      Element element;
      if constexpr (static_cast<Element>(0.5) != 0) {  // single: any bits now and then
        const std::uint32_t bits = k % 5 == 0 ? input.ConsumeIntegral<std::uint32_t>() : 0;
        std::memcpy(&element, &bits, sizeof element);
        element = k % 5 == 0 ? element : static_cast<Element>(static_cast<int>(k % 7) - 3);
      } else {
        element = k % 5 == 0 ? input.ConsumeIntegral<Element>()
                             : static_cast<Element>(static_cast<int>(k % 7));
      }
      std::memcpy(typed.bytes.get() + k * sizeof(Element), &element, sizeof element);
      pixels[k] = static_cast<double>(element);
    }
  });
  return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  std::int32_t rows;
  std::int32_t cols;
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      rows = 1;
      cols = input.ConsumeIntegralInRange(0, 300);
      break;
    case 1:
      rows = input.ConsumeIntegralInRange(0, 300);
      cols = 1;
      break;
    default:
      rows = input.ConsumeIntegralInRange(0, 32);
      cols = input.ConsumeIntegralInRange(0, 32);
      break;
  }
  const std::size_t elements = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const ExactDoubles pixels = exactDoubles(elements);
  // A few chosen elements, the rest a repeating pattern: whole images of
  // fuzzer bytes would leave little for the coordinates.
  const int chosen = input.ConsumeIntegralInRange(0, 16);
  for (std::size_t k = 0; k < elements; ++k) {
    pixels[k] = static_cast<double>(static_cast<int>(k % 7) - 3);
  }
  for (int c = 0; c < chosen && elements > 0; ++c) {
    const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, elements - 1);
    pixels[at] = fuzzElement(input);
  }
  // The class last, from the end of the input, where FuzzedDataProvider
  // takes its integers.
  const ImageClass elementClass =
      static_cast<ImageClass>(input.ConsumeIntegralInRange<int>(0, imageClassCount - 1));
  const TypedPixels typed = elementClass == imageDouble
                                ? TypedPixels{nullptr, imageDouble}
                                : typedPixels(input, elementClass, pixels.data(), elements);
  const ImageView typedView = columnMajorImage(
      rows, cols,
      elementClass == imageDouble ? static_cast<const void *>(pixels.data()) : typed.bytes.get(),
      elementClass);
  const ExactDoubles original = exactDoubles(elements);
  if (elements > 0) {
    std::memcpy(original.data(), pixels.data(), elements * sizeof(double));
  }

  const MatrixView view = {rows, cols, pixels.data()};
  const ReferenceImage image = {rows, cols, pixels.data()};
  double xs[maxPoints];
  double ys[maxPoints];
  int count = 0;
  while (count < maxPoints && input.remaining_bytes() > 0) {
    xs[count] = fuzzCoordinate(input, cols);
    ys[count] = fuzzCoordinate(input, rows);
    requireSample(image, xs[count], ys[count], sampleBilinear(view, xs[count], ys[count]));
    ++count;
  }

  // The array pass on each path, on exactly sized coordinate and sample
  // arrays; the vector paths take 2, 4 or 8 points a step, then a tail. Now
  // and then the points repeat past 2048 of them, where a path prefetches the
  // point that far ahead.
  const int singles = count;
  if (count > 0 && input.ConsumeIntegralInRange(0, 255) == 255) {
    count = 2048 + input.ConsumeIntegralInRange(8, 71);
  }
  const ExactDoubles x = exactDoubles(count);
  const ExactDoubles y = exactDoubles(count);
  for (int k = 0; k < count; ++k) {
    x[k] = xs[k % singles];
    y[k] = ys[k % singles];
  }
  for (int path = 0; path < kernelPathCount; ++path) {
    if (!kernelPathAvailable(static_cast<KernelPath>(path))) {
      continue;
    }
    const ExactDoubles samples = exactDoubles(count);
    sampleBilinearPointsOn(static_cast<KernelPath>(path), typedView, x.data(), y.data(), count,
                           samples.data());
    for (int k = 0; k < count; ++k) {
      if (!sameResult(samples[k], referenceBilinear(image, x[k], y[k]))) {
        std::fprintf(stderr, "path %s, point %d of %d\n",
                     kernelPathName(static_cast<KernelPath>(path)), k, count);
      }
      requireSample(image, x[k], y[k], samples[k]);
      FUZZ_REQUIRE(
          bitsOf(x[k]) == bitsOf(xs[k % singles]) && bitsOf(y[k]) == bitsOf(ys[k % singles]),
          "the coordinates are only read");
    }
  }
  const ExactDoubles samples = exactDoubles(count);
  sampleBilinearPoints(typedView, x.data(), y.data(), count, samples.data());
  for (int k = 0; k < count; ++k) {
    requireSample(image, x[k], y[k], samples[k]);
  }
  FUZZ_REQUIRE(sameBits(pixels.data(), original.data(), elements), "the image is only read");
  return 0;
}
