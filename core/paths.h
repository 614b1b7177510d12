// Per-instruction-set forms of the array kernels, for the dispatch in
// dispatch.cpp. Each gives the same bits as the plain form in bilinear.cpp and
// clamp.cpp; only x86-64 builds compile the vector forms.
#ifndef EDGEKIT_CORE_PATHS_H
#define EDGEKIT_CORE_PATHS_H

#include "kernels.h"

void sampleBilinearPointsPlain(MatrixView image, const double *x, const double *y,
                               std::int32_t count, double *samples);
void clampCoordinateArraysPlain(MatrixView x, const double *y, double upperX, double upperY,
                                double *clampedX, double *clampedY);

#if defined(__x86_64__) || defined(_M_X64)
#define EDGEKIT_HAVE_X86_64_PATHS 1
#include <emmintrin.h>

void sampleBilinearPointsSse2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
void sampleBilinearPointsAvx2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);

// How far ahead of the point being sampled the AVX-512 loop prefetches the
// image lines of a later point. On a dense grid the image is read once per
// call along a slanted band, a pattern the hardware prefetchers follow
// poorly, so the loop waits on the latency of those first reads; prefetching
// a few grid columns ahead measured about 25 % faster there (10^6 points on
// 1024^2) and no slower on uniform random points. On AVX2 the same prefetch
// measured no faster on the grid and 5 to 8 % slower on random points.
constexpr std::int32_t prefetchDistance = 2048;
// Only for images up to this many elements (32 MiB, about the last-level
// cache): on 4096^2 the prefetch gained nothing on the grid and cost 10 % on
// random points, its lines evicted and its page walks in the way.
constexpr std::int64_t prefetchImageElements = std::int64_t{1} << 22;

// Prefetches the lines of rows fy and fy + 1 in columns fx and fx + 1 of the
// point (x, y), each position clamped into the image (a prefetch never faults,
// but nothing outside the image is named either). Needs a non-empty image.
// Static, so that every file compiles its own copy with its own instruction
// set: a shared inline copy could come from the AVX-512 file.
static inline std::int64_t positionInside(std::int64_t at, std::int64_t last) {
  return at < 0 ? 0 : at > last ? last : at;
}

static inline void prefetchColumnsOf(MatrixView image, double x, double y) {
  const std::int64_t last = static_cast<std::int64_t>(image.rows) * image.cols - 1;
  // Truncation in the vector unit: NaN and huge values give INT32_MIN, which
  // the clamp handles like any other position outside.
  const std::int64_t column = static_cast<std::int64_t>(_mm_cvttsd_si32(_mm_set_sd(x))) - 1;
  const std::int64_t row = static_cast<std::int64_t>(_mm_cvttsd_si32(_mm_set_sd(y))) - 1;
  const std::int64_t first = row + column * image.rows;
  const std::int64_t second = first + image.rows;
  _mm_prefetch(reinterpret_cast<const char *>(image.data + positionInside(first, last)),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char *>(image.data + positionInside(second, last)),
               _MM_HINT_T0);
}

void sampleBilinearPointsAvx512(MatrixView image, const double *x, const double *y,
                                std::int32_t count, double *samples);
// pickEdge for up to maxProfiles profiles at once: sample j of profile q is
// samples[q + j * maxProfiles], for j < count and q < profiles.
void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks);
#endif

#endif
