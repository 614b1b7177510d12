#include <cmath>

#include "kernels.h"
#include "kernel_paths.h"
#include "x87_rounding.h"

namespace edgekit {

double sampleBilinear(MatrixView image, double x, double y) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  // A point whose floor lies outside [0, cols] x [0, rows] has no neighbour in
  // the image. The same test turns away NaN, infinities and values too large
  // for the 32-bit indices below.
  if (!(fx >= 0.0 && fx <= image.cols && fy >= 0.0 && fy <= image.rows)) {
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
    if (!(a < 1.0) || k < 1.0 || k > image.cols) {
      continue;
    }
    const std::int32_t column = EDGEKIT_WHOLE_TO_INT32(k) - 1;
    for (int dl = 0; dl < 2; ++dl) {
      const double l = fy + dl;
      double b = std::fabs(y - l);
      EDGEKIT_ROUND_TO_DOUBLE(b);
      if (!(b < 1.0) || l < 1.0 || l > image.rows) {
        continue;
      }
      const std::int32_t row = EDGEKIT_WHOLE_TO_INT32(l) - 1;
      double w = (1.0 - a) * (1.0 - b);
      EDGEKIT_ROUND_TO_DOUBLE(w);
      sum = sum + w * image.data[row + column * image.rows];
      EDGEKIT_ROUND_TO_DOUBLE(sum);
    }
  }
  return sum;
}

void sampleBilinearPointsPlain(MatrixView image, const double *x, const double *y,
                               std::int32_t count, double *samples) {
  for (std::int32_t k = 0; k < count; ++k) {
    samples[k] = sampleBilinear(image, x[k], y[k]);
  }
}

}  // namespace edgekit
