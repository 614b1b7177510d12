#include <cmath>

#include "kernel_paths.h"
#include "kernels.h"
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

}  // namespace

double profileEdgeCostPlain(MatrixView x, const double *y, const double *positionValues,
                            const double *ref, ImageView image, double *picks) {
  double profileX[maxProfileSamples], profileY[maxProfileSamples];
  double samples[maxProfileSamples];
  for (std::int32_t q = 0; q < x.rows; ++q) {
    for (std::int32_t j = 0; j < x.cols; ++j) {
      const std::int32_t position = q + j * x.rows;
      profileX[j] = x.data[position];
      profileY[j] = y[position];
    }
    sampleBilinearPointsPlain(image, profileX, profileY, x.cols, samples);
    pickEdge(samples, x.cols, positionValues, &picks[q]);
  }
  return costOfPicks(x.rows, ref, picks);
}

void pickEdgesOneByOne(const double *samples, std::int32_t profiles, std::int32_t count,
                       const double *positionValues, double *picks) {
  double profile[maxProfileSamples];
  for (std::int32_t q = 0; q < profiles; ++q) {
    for (std::int32_t j = 0; j < count; ++j) {
      profile[j] = samples[q + j * profiles];
    }
    pickEdge(profile, count, positionValues, &picks[q]);
  }
}

double profileEdgeCostSampledFirst(MatrixView x, const double *y, const double *positionValues,
                                   const double *ref, ImageView image, double *picks,
                                   SamplePoints samplePoints, PickEdges pickEdges) {
  // Every point of every profile in storage order, many at a time.
  double samples[maxProfiles * maxProfileSamples];
  const std::int32_t points = x.rows * x.cols;
  if (points > 0) {
    samplePoints(image, x.data, y, points, samples);
  }
  pickEdges(samples, x.rows, x.cols, positionValues, picks);
  return costOfPicks(x.rows, ref, picks);
}

}  // namespace edgekit
