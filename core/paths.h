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
void sampleBilinearPointsSse2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
void sampleBilinearPointsAvx2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples);
void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
// pickEdge for up to maxProfiles profiles at once: sample j of profile q is
// samples[q + j * maxProfiles], for j < count and q < profiles.
void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks);
#endif

#endif
