// The per-instruction-set forms of the array kernels, which only dispatch.cpp
// calls: each gives the bits of the plain rule in bilinear.cpp, clamp.cpp and
// profile.cpp. The vector forms exist in x86-64 builds only.
#ifndef EDGEKIT_CORE_KERNEL_PATHS_H
#define EDGEKIT_CORE_KERNEL_PATHS_H

#include <cstdint>

#include "kernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#define EDGEKIT_HAVE_X86_64_PATHS 1
#else
#define EDGEKIT_HAVE_X86_64_PATHS 0
#endif

namespace edgekit {

void sampleBilinearPointsPlain(MatrixView image, const double *x, const double *y,
                               std::int32_t count, double *samples);
void clampCoordinateArraysPlain(MatrixView x, const double *y, double upperX, double upperY,
                                double *clampedX, double *clampedY);

#if EDGEKIT_HAVE_X86_64_PATHS
void sampleBilinearPointsSse2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
void sampleBilinearPointsAvx2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
void sampleBilinearPointsAvx512(MatrixView image, const double *x, const double *y,
                                std::int32_t count, double *samples);
// pickEdge for up to maxProfiles profiles at once: sample j of profile q is
// samples[q + j * maxProfiles], for j < count and q < profiles.
void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks);
#endif

}  // namespace edgekit

#endif
