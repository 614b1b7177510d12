// The three array kernels as the rule writes them, one element at a time:
// the reference that tests/core/test_fast_paths.cpp compares every path with
// and that bench/ times as the plain loop. Header only, so that it never
// becomes part of the core library or a module.
#ifndef EDGEKIT_CORE_REFERENCE_PLAIN_KERNELS_H
#define EDGEKIT_CORE_REFERENCE_PLAIN_KERNELS_H

#include <cmath>
#include <cstdint>

#include "kernels.h"

inline double plainSampleBilinear(MatrixView image, double x, double y) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  if (!(fx >= 0.0 && fx <= image.cols && fy >= 0.0 && fy <= image.rows)) {
    return 0.0;
  }
  double sum = 0.0;
  for (int dk = 0; dk < 2; ++dk) {
    const double k = fx + dk;
    const double a = std::fabs(x - k);
    if (!(a < 1.0) || k < 1.0 || k > image.cols) {
      continue;
    }
    const std::int32_t column = static_cast<std::int32_t>(k) - 1;
    for (int dl = 0; dl < 2; ++dl) {
      const double l = fy + dl;
      const double b = std::fabs(y - l);
      if (!(b < 1.0) || l < 1.0 || l > image.rows) {
        continue;
      }
      const std::int32_t row = static_cast<std::int32_t>(l) - 1;
      const double w = (1.0 - a) * (1.0 - b);
      sum = sum + w * image.data[row + column * image.rows];
    }
  }
  return sum;
}

inline void plainSampleBilinearPoints(MatrixView image, const double *x, const double *y,
                                      std::int32_t count, double *samples) {
  for (std::int32_t k = 0; k < count; ++k) {
    samples[k] = plainSampleBilinear(image, x[k], y[k]);
  }
}

inline double plainClampCoordinate(double value, double upperBound) {
  if (value < 1.0) {
    value = 1.0;
  }
  if (value > upperBound) {
    value = upperBound;
  }
  return value;
}

inline void plainClampCoordinateArrays(MatrixView x, const double *y, double upperX, double upperY,
                                       double *clampedX, double *clampedY) {
  if (x.rows <= 0 || x.cols <= 0) {
    return;
  }
  const std::int32_t count = x.rows * x.cols;
  for (std::int32_t k = 0; k < count; ++k) {
    clampedX[k] = plainClampCoordinate(x.data[k], upperX);
  }
  if (clampedY == nullptr) {
    return;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    clampedY[k] = plainClampCoordinate(y[k], upperY);
  }
}

inline double plainEdgeResponse(const double *samples, int position) {
  const double *s = samples + position;
  return std::fabs(((s[-2] + 2.0 * s[-1]) - 2.0 * s[1]) - s[2]);
}

inline double plainProfileEdgeCost(MatrixView x, const double *y, const double *positionValues,
                                   const double *ref, MatrixView image, double *picks) {
  double samples[maxProfileSamples];
  for (std::int32_t q = 0; q < x.rows; ++q) {
    for (std::int32_t j = 0; j < x.cols; ++j) {
      const std::int32_t position = q + j * x.rows;
      samples[j] = plainSampleBilinear(image, x.data[position], y[position]);
    }
    double best = 0.0;
    for (int i = 3; i <= x.cols - 4; ++i) {
      const double response = plainEdgeResponse(samples, i);
      if (response > best) {
        best = response;
        picks[q] = positionValues[i];
      }
    }
  }
  double cost = 0.0;
  for (std::int32_t q = 0; q < x.rows; ++q) {
    const double deviation = picks[q] - ref[0];
    cost = cost + deviation * deviation;
  }
  return cost;
}

#endif
