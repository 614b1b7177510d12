#include <cmath>

#include "kernel_paths.h"
#include "kernels.h"
#include "x87_rounding.h"

namespace edgekit {

namespace {

// The rule for one point, on an image of any element class: each element is
// converted to double when it is read.
template <class Element>
double sampleAt(std::int32_t rows, std::int32_t cols, const Element *data, double x, double y) {
  const double fx = EDGEKIT_FLOOR(x);
  const double fy = EDGEKIT_FLOOR(y);
  // A point whose floor lies outside [0, cols] x [0, rows] has no neighbour in
  // the image. The same test turns away NaN, infinities and values too large
  // for the 32-bit indices below.
  if (!(fx >= 0.0 && fx <= cols && fy >= 0.0 && fy <= rows)) {
    return 0.0;
  }
  // +0.0, so that an element of -0.0 samples as +0.0.
  double sum = 0.0;
  for (int dk = 0; dk < 2; ++dk) {
    const double k = fx + dk;
    double a = std::fabs(x - k);
    EDGEKIT_ROUND_TO_DOUBLE(a);
    // Strict: a column at distance exactly 1 is never read, which keeps
    // x = cols inside the image and a non-finite element there out of the sum.
    if (!(a < 1.0) || k < 1.0 || k > cols) {
      continue;
    }
    const std::int32_t column = EDGEKIT_WHOLE_TO_INT32(k) - 1;
    for (int dl = 0; dl < 2; ++dl) {
      const double l = fy + dl;
      double b = std::fabs(y - l);
      EDGEKIT_ROUND_TO_DOUBLE(b);
      if (!(b < 1.0) || l < 1.0 || l > rows) {
        continue;
      }
      const std::int32_t row = EDGEKIT_WHOLE_TO_INT32(l) - 1;
      double w = (1.0 - a) * (1.0 - b);
      EDGEKIT_ROUND_TO_DOUBLE(w);
      sum = sum + w * static_cast<double>(data[row + column * rows]);
      EDGEKIT_ROUND_TO_DOUBLE(sum);
    }
  }
  return sum;
}

}  // namespace

double sampleBilinear(MatrixView image, double x, double y) {
  return sampleAt(image.rows, image.cols, image.data, x, y);
}

template <class Element>
void samplePointsPlain(const Element *data, std::int32_t rows, std::int32_t cols, const double *x,
                       const double *y, std::int32_t count, double *samples) {
  for (std::int32_t k = 0; k < count; ++k) {
    samples[k] = sampleAt(rows, cols, data, x[k], y[k]);
  }
}

// Every class's, for the vector paths, which call them on the points around
// their vector steps.
#define EDGEKIT_SAMPLE_POINTS_PLAIN(Element)                                             \
  template void samplePointsPlain<Element>(const Element *, std::int32_t, std::int32_t,  \
                                           const double *, const double *, std::int32_t, \
                                           double *);
EDGEKIT_SAMPLE_POINTS_PLAIN(double)
EDGEKIT_SAMPLE_POINTS_PLAIN(float)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::uint8_t)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::int8_t)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::uint16_t)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::int16_t)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::uint32_t)
EDGEKIT_SAMPLE_POINTS_PLAIN(std::int32_t)
#undef EDGEKIT_SAMPLE_POINTS_PLAIN

void sampleBilinearPointsPlain(ImageView image, const double *x, const double *y,
                               std::int32_t count, double *samples) {
  withElementType(image.elements, [&](auto zero) {
    using Element = decltype(zero);
    samplePointsPlain(static_cast<const Element *>(image.data), image.rows, image.cols, x, y, count,
                      samples);
  });
}

}  // namespace edgekit
