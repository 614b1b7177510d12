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

int pickEdge(const double *samples, int count, const double *positionValues, double *pick,
             double *strength) {
  double best = 0.0;
  int picked = -1;
  // Three positions at each end stay out of the search, so the first and the
  // last sample never influence a pick.
  for (int i = 3; i <= count - 4; ++i) {
    const double response = edgeResponse(samples, i);
    // Strict and ordered: ties keep the lower position, NaN is passed over.
    if (response > best) {
      best = response;
      *pick = positionValues[i];
      picked = i;
    }
  }
  if (picked >= 0 && strength != nullptr) {
    *strength = best;
  }
  return picked;
}

namespace {

// cost + sum over q < profiles of (picks[q] - ref)^2, one term at a time in
// order, so a cost carried from block to block has the bits of one sum.
double addCostOfPicks(double cost, std::int32_t profiles, const double *ref, const double *picks) {
  for (std::int32_t q = 0; q < profiles; ++q) {
    double deviation = picks[q] - ref[0];
    EDGEKIT_ROUND_TO_DOUBLE(deviation);
    cost = cost + deviation * deviation;
    EDGEKIT_ROUND_TO_DOUBLE(cost);
  }
  return cost;
}

// Runs rateBlock(first, profiles, blockPicks, blockPositions, blockStrengths)
// on the profiles maxProfiles at a time, in order, and sums the cost: the
// working storage stays fixed whatever the number of profiles, and a block's
// slots start as the caller's (0 where the caller keeps none), so a profile
// without a pick leaves its slot as it was.
// Profiles of fewer than 7 samples have no position to search: every slot
// keeps the caller's value, so only the cost is summed, with the same terms
// in the same order, and nothing is sampled (sampling has no other effect).
template <class RateBlock>
double costInBlocks(MatrixView x, const double *ref, double *picks, double *pickPositions,
                    double *strengths, RateBlock rateBlock) {
  // Copied from rather than filled with zeros, which the compilers for
  // macOS make a call to bzero, a function the modules do not link.
  static const double noSlots[maxProfiles] = {};
  const std::int32_t profiles = x.rows;
  double cost = 0.0;
  if (x.cols < 7) {
    for (std::int32_t first = 0, count = 0; first < profiles; first += count) {
      count = profiles - first < maxProfiles ? profiles - first : maxProfiles;
      cost = addCostOfPicks(cost, count, ref, picks != nullptr ? picks + first : noSlots);
    }
    return cost;
  }
  std::int32_t count = 0;
  // Stepped by the block just rated, never past profiles: first + maxProfiles
  // would overflow within the last block below 2^31.
  for (std::int32_t first = 0; first < profiles; first += count) {
    count = profiles - first < maxProfiles ? profiles - first : maxProfiles;
    const double *picksFrom = picks != nullptr ? picks + first : noSlots;
    const double *positionsFrom = pickPositions != nullptr ? pickPositions + first : noSlots;
    const double *strengthsFrom = strengths != nullptr ? strengths + first : noSlots;
    double blockPicks[maxProfiles], blockPositions[maxProfiles], blockStrengths[maxProfiles];
    for (std::int32_t k = 0; k < count; ++k) {
      blockPicks[k] = picksFrom[k];
      blockPositions[k] = positionsFrom[k];
      blockStrengths[k] = strengthsFrom[k];
    }
    rateBlock(first, count, blockPicks, blockPositions, blockStrengths);
    cost = addCostOfPicks(cost, count, ref, blockPicks);
    for (std::int32_t k = 0; k < count; ++k) {
      if (picks != nullptr) {
        picks[first + k] = blockPicks[k];
      }
      if (pickPositions != nullptr) {
        pickPositions[first + k] = blockPositions[k];
      }
      if (strengths != nullptr) {
        strengths[first + k] = blockStrengths[k];
      }
    }
  }
  return cost;
}

// The points of profiles first .. first + count - 1, sample j of profile k of
// the block at k + j * count.
void gatherBlock(MatrixView x, const double *y, std::int32_t first, std::int32_t count,
                 double *blockX, double *blockY) {
  for (std::int32_t j = 0; j < x.cols; ++j) {
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t position = first + k + j * x.rows;
      blockX[k + j * count] = x.data[position];
      blockY[k + j * count] = y[position];
    }
  }
}

}  // namespace

double profileEdgeCostPlain(MatrixView x, const double *y, const double *positionValues,
                            const double *ref, ImageView image, double *picks,
                            double *pickPositions, double *strengths) {
  return costInBlocks(x, ref, picks, pickPositions, strengths,
                      [&](std::int32_t first, std::int32_t count, double *blockPicks,
                          double *blockPositions, double *blockStrengths) {
                        double profileX[maxProfileSamples], profileY[maxProfileSamples];
                        double samples[maxProfileSamples];
                        for (std::int32_t k = 0; k < count; ++k) {
                          gatherBlock(x, y, first + k, 1, profileX, profileY);
                          sampleBilinearPointsPlain(image, profileX, profileY, x.cols, samples);
                          const int at = pickEdge(samples, x.cols, positionValues, &blockPicks[k],
                                                  &blockStrengths[k]);
                          if (at >= 0) {
                            blockPositions[k] = at + 1.0;
                          }
                        }
                      });
}

void pickEdgesOneByOne(const double *samples, std::int32_t profiles, std::int32_t count,
                       const double *positionValues, double *picks, double *pickPositions,
                       double *strengths) {
  double profile[maxProfileSamples];
  for (std::int32_t q = 0; q < profiles; ++q) {
    for (std::int32_t j = 0; j < count; ++j) {
      profile[j] = samples[q + j * profiles];
    }
    const int at = pickEdge(profile, count, positionValues, &picks[q], &strengths[q]);
    if (at >= 0) {
      pickPositions[q] = at + 1.0;
    }
  }
}

double profileEdgeCostSampledFirst(MatrixView x, const double *y, const double *positionValues,
                                   const double *ref, ImageView image, double *picks,
                                   double *pickPositions, double *strengths,
                                   SamplePoints samplePoints, PickEdges pickEdges) {
  return costInBlocks(x, ref, picks, pickPositions, strengths,
                      [&](std::int32_t first, std::int32_t count, double *blockPicks,
                          double *blockPositions, double *blockStrengths) {
                        // Every point of the block in the block's storage order, many at a
                        // time. With one block that is X's and Y's own order.
                        double blockX[maxProfiles * maxProfileSamples],
                            blockY[maxProfiles * maxProfileSamples];
                        double samples[maxProfiles * maxProfileSamples];
                        const double *pointsX = x.data, *pointsY = y;
                        if (count != x.rows) {
                          gatherBlock(x, y, first, count, blockX, blockY);
                          pointsX = blockX;
                          pointsY = blockY;
                        }
                        const std::int32_t points = count * x.cols;
                        if (points > 0) {
                          samplePoints(image, pointsX, pointsY, points, samples);
                        }
                        pickEdges(samples, count, x.cols, positionValues, blockPicks,
                                  blockPositions, blockStrengths);
                      });
}

}  // namespace edgekit
