#include <cmath>

#include "kernels.h"
#include "kernel_paths.h"
#include "x87_rounding.h"

namespace edgekit {

double edgeResponse(const double *samples, int position) {
  const double *s = samples + position;
  double difference = ((s[-2] + 2.0 * s[-1]) - 2.0 * s[1]) - s[2];
  EDGEKIT_ROUND_TO_DOUBLE(difference);
  return std::fabs(difference);
}

void pickEdge(const double *samples, int count, const double *positionValues, double *pick) {
  double best = 0.0;
  // Three positions at each end stay out of the search, so the first and the
  // last sample never influence a pick.
  for (int i = 3; i <= count - 4; ++i) {
    const double response = edgeResponse(samples, i);
    // Strict and ordered: ties keep the lower position, NaN is passed over.
    if (response > best) {
      best = response;
      *pick = positionValues[i];
    }
  }
}

namespace {

double costOfPicks(std::int32_t profiles, const double *ref, const double *picks) {
  double cost = 0.0;
  for (std::int32_t q = 0; q < profiles; ++q) {
    double deviation = picks[q] - ref[0];
    EDGEKIT_ROUND_TO_DOUBLE(deviation);
    cost = cost + deviation * deviation;
    EDGEKIT_ROUND_TO_DOUBLE(cost);
  }
  return cost;
}

double profileEdgeCostPlain(MatrixView x, const double *y, const double *positionValues,
                            const double *ref, MatrixView image, double *picks) {
  double samples[maxProfileSamples];
  for (std::int32_t q = 0; q < x.rows; ++q) {
    for (std::int32_t j = 0; j < x.cols; ++j) {
      const std::int32_t position = q + j * x.rows;
      samples[j] = sampleBilinear(image, x.data[position], y[position]);
    }
    pickEdge(samples, x.cols, positionValues, &picks[q]);
  }
  return costOfPicks(x.rows, ref, picks);
}

}  // namespace

double profileEdgeCostOn(KernelPath path, MatrixView x, const double *y,
                         const double *positionValues, const double *ref, MatrixView image,
                         double *picks) {
  if (path == kernelPathPlain) {
    return profileEdgeCostPlain(x, y, positionValues, ref, image, picks);
  }
  // Sampling is pure, so every point of every profile can be sampled first, in
  // storage order and many at a time; then each profile is rated and picked
  // from its own samples as above, on AVX2 several profiles side by side.
  double allSamples[maxProfiles * maxProfileSamples];
  const std::int32_t points = x.rows * x.cols;
  if (points > 0) {
    sampleBilinearPointsOn(path, image, x.data, y, points, allSamples);
  }
#if EDGEKIT_HAVE_X86_64_PATHS
  if (path == kernelPathAvx2 || path == kernelPathAvx512) {
    // Sample j of profile q at q + j * maxProfiles; with 8 profiles that is
    // storage order already, otherwise spread out, the spare lanes zero.
    double spread[maxProfiles * maxProfileSamples];
    const double *byPosition = allSamples;
    if (x.rows != maxProfiles) {
      for (std::int32_t j = 0; j < x.cols; ++j) {
        for (std::int32_t q = 0; q < maxProfiles; ++q) {
          spread[q + j * maxProfiles] = q < x.rows ? allSamples[q + j * x.rows] : 0.0;
        }
      }
      byPosition = spread;
    }
    pickEdgesAvx2(byPosition, x.rows, x.cols, positionValues, picks);
    return costOfPicks(x.rows, ref, picks);
  }
#endif
  double samples[maxProfileSamples];
  for (std::int32_t q = 0; q < x.rows; ++q) {
    for (std::int32_t j = 0; j < x.cols; ++j) {
      samples[j] = allSamples[q + j * x.rows];
    }
    pickEdge(samples, x.cols, positionValues, &picks[q]);
  }
  return costOfPicks(x.rows, ref, picks);
}

double profileEdgeCost(MatrixView x, const double *y, const double *positionValues,
                       const double *ref, MatrixView image, double *picks) {
  return profileEdgeCostOn(bestKernelPath(), x, y, positionValues, ref, image, picks);
}

}  // namespace edgekit
