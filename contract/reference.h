// The sampling, clamp and edge rules written out again, plainly and on their
// own, so that the fuzz targets and the module harnesses compare the kernels
// against the rule rather than against themselves. Indices are 64-bit here
// and tested before any read, so the reference itself is safe on any input.
#ifndef EDGEKIT_CONTRACT_REFERENCE_H
#define EDGEKIT_CONTRACT_REFERENCE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct ReferenceImage {
  std::int64_t rows;
  std::int64_t cols;
  const double *data;
};

// Sampling domain: both coordinates between 1 and the extent, ends included.
inline bool insideSamplingDomain(const ReferenceImage &image, double x, double y) {
  return x >= 1.0 && x <= static_cast<double>(image.cols) && y >= 1.0 &&
         y <= static_cast<double>(image.rows);
}

// Element (l, k), 1-based, or 0 for a position outside the image (the
// constant-0 border). Inside the sampling domain the border is never used.
inline double elementOrZero(const ReferenceImage &image, double k, double l, bool inDomain) {
  const bool inImage = k >= 1.0 && k <= static_cast<double>(image.cols) && l >= 1.0 &&
                       l <= static_cast<double>(image.rows);
  if (!inImage) {
    if (inDomain) {
      std::fprintf(stderr,
                   "reference: a point of the sampling domain needs an element outside "
                   "the image\n");
      std::abort();
    }
    return 0.0;
  }
  const std::int64_t row = static_cast<std::int64_t>(l) - 1;
  const std::int64_t column = static_cast<std::int64_t>(k) - 1;
  return image.data[row + column * image.rows];
}

// The tent-weighted sum over the neighbours (fx,fy), (fx,fy+1), (fx+1,fy),
// (fx+1,fy+1), each counted only when both its distances are strictly below
// 1, each term rounded as (1 - a) * (1 - b) * v and added to a sum that
// starts at +0.0.
inline double referenceBilinear(const ReferenceImage &image, double x, double y) {
  const bool inDomain = insideSamplingDomain(image, x, y);
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const double neighbours[4][2] = {{fx, fy}, {fx, fy + 1.0}, {fx + 1.0, fy}, {fx + 1.0, fy + 1.0}};
  double sum = 0.0;
  for (const auto &neighbour : neighbours) {
    const double k = neighbour[0];
    const double l = neighbour[1];
    const double a = std::fabs(x - k);
    const double b = std::fabs(y - l);
    if (a < 1.0 && b < 1.0) {
      const double weight = (1.0 - a) * (1.0 - b);
      sum = sum + weight * elementOrZero(image, k, l, inDomain);
    }
  }
  return sum;
}

// The clamp, read off its table of cases rather than its two comparisons.
inline double referenceClamp(double value, double bound) {
  if (std::isnan(value)) {
    return value;
  }
  if (std::isnan(bound)) {
    return value < 1.0 ? 1.0 : value;
  }
  if (bound < 1.0) {
    return bound;
  }
  if (value < 1.0) {
    return 1.0;
  }
  return value > bound ? bound : value;
}

// The five-tap response |((s[i-2] + 2 s[i-1]) - 2 s[i+1]) - s[i+2]|.
inline double referenceResponse(const double *s, int i) {
  const double twiceBefore = 2.0 * s[i - 1];
  const double twiceAfter = 2.0 * s[i + 1];
  return std::fabs(((s[i - 2] + twiceBefore) - twiceAfter) - s[i + 2]);
}

// The position (3 .. count - 4) of the largest response above 0, the lowest
// such position on a tie, NaN responses ignored; -1 when there is none. Its
// response is the pick's strength.
inline int referencePickPosition(const double *s, int count) {
  int position = -1;
  double largest = 0.0;
  for (int i = 3; i + 3 < count; ++i) {
    const double response = referenceResponse(s, i);
    if (std::isnan(response) || response <= 0.0) {
      continue;
    }
    if (position < 0 || response > largest) {
      position = i;
      largest = response;
    }
  }
  return position;
}

// The picks and the cost of `profiles` profiles of `count` points each, point
// j of profile q at storage position q + j * profiles of x and y. picks,
// positions and strengths, unless all null (the cost alone), hold max(8,
// profiles) doubles and come back with the pick of each profile, its 1-based
// sample position and its response (0 where there is none) and 0 past the
// profiles; the cost is the sum, in profile order, of each pick's squared
// deviation from ref.
inline double referenceEdgeCost(const double *x, const double *y, int profiles, int count,
                                const double *positionValues, const double *ref,
                                const ReferenceImage &image, double *picks, double *positions,
                                double *strengths) {
  double samples[64];
  double cost = 0.0;
  for (int q = 0; picks != nullptr && (q < 8 || q < profiles); ++q) {
    picks[q] = 0.0;
    positions[q] = 0.0;
    strengths[q] = 0.0;
  }
  for (int q = 0; q < profiles; ++q) {
    for (int j = 0; j < count; ++j) {
      const std::int64_t at = q + static_cast<std::int64_t>(j) * profiles;
      samples[j] = referenceBilinear(image, x[at], y[at]);
    }
    const int position = referencePickPosition(samples, count);
    const double pick = position >= 0 ? positionValues[position] : 0.0;
    if (picks != nullptr && position >= 0) {
      picks[q] = pick;
      positions[q] = position + 1;
      strengths[q] = referenceResponse(samples, position);
    }
    const double deviation = pick - ref[0];
    cost = cost + deviation * deviation;
  }
  return cost;
}

#endif
