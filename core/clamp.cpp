#include "kernel_paths.h"
#include "kernels.h"

namespace edgekit {

double clampCoordinate(double value, double upperBound) {
  return clampBetween(value, 1.0, upperBound);
}

void clampCoordinateArraysPlain(MatrixView x, const double *y, double upperX, double upperY,
                                double *clampedX, double *clampedY) {
  if (x.rows <= 0 || x.cols <= 0) {
    return;
  }
  const std::int32_t count = x.rows * x.cols;
  for (std::int32_t k = 0; k < count; ++k) {
    clampedX[k] = clampCoordinate(x.data[k], upperX);
  }
  if (clampedY == nullptr) {
    return;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    clampedY[k] = clampCoordinate(y[k], upperY);
  }
}

}  // namespace edgekit
