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

// Calls visit with a value of the C++ type that holds elements of the class.
template <class Visit>
inline void withElementType(ImageClass elements, Visit visit) {
  switch (elements) {
    case imageDouble:
      return visit(double{});
    case imageSingle:
      return visit(float{});
    case imageUint8:
      return visit(std::uint8_t{});
    case imageInt8:
      return visit(std::int8_t{});
    case imageUint16:
      return visit(std::uint16_t{});
    case imageInt16:
      return visit(std::int16_t{});
    case imageUint32:
      return visit(std::uint32_t{});
    case imageInt32:
      return visit(std::int32_t{});
    case imageClassCount:
      break;
  }
}

void sampleBilinearPointsPlain(ImageView image, const double *x, const double *y,
                               std::int32_t count, double *samples);
// The same on an image whose class the caller has already dispatched on:
// data is image.data as that class (the image's class and data fields are
// not read again).
template <class Element>
void samplePointsPlain(const Element *data, ImageView image, const double *x, const double *y,
                       std::int32_t count, double *samples);
void clampCoordinateArraysPlain(MatrixView x, const double *y, double upperX, double upperY,
                                double *clampedX, double *clampedY);

// The profiles are rated in blocks of at most maxProfiles, in order, each
// block completely before the next; a block's picks, pick positions (1-based,
// as doubles) and strengths go into arrays of maxProfiles that start as the
// caller's slots.
// The plain form rates each profile of a block as soon as it is sampled; the
// sampled-first form samples every point of the block with samplePoints, then
// picks each profile's edge with pickEdges from those samples (sample j of
// profile k of the block at k + j * profiles). Same results: sampling is pure.
using SamplePoints = void (*)(ImageView image, const double *x, const double *y, std::int32_t count,
                              double *samples);
using PickEdges = void (*)(const double *samples, std::int32_t profiles, std::int32_t count,
                           const double *positionValues, double *picks, double *pickPositions,
                           double *strengths);
double profileEdgeCostPlain(MatrixView x, const double *y, const double *positionValues,
                            const double *ref, ImageView image, double *picks,
                            double *pickPositions, double *strengths);
double profileEdgeCostSampledFirst(MatrixView x, const double *y, const double *positionValues,
                                   const double *ref, ImageView image, double *picks,
                                   double *pickPositions, double *strengths,
                                   SamplePoints samplePoints, PickEdges pickEdges);
// pickEdge for each profile in turn.
void pickEdgesOneByOne(const double *samples, std::int32_t profiles, std::int32_t count,
                       const double *positionValues, double *picks, double *pickPositions,
                       double *strengths);

#if EDGEKIT_HAVE_X86_64_PATHS
// The size in bytes above which the vector loops prefetch every point's image
// lines, when both the image and the lines its points can touch exceed it:
// the processor's last-level cache, read once (dispatch.cpp); the largest
// int64 when the processor does not say.
std::int64_t everyPointPrefetchBytes();
// Sets that size (for the tests, so that small images take the prefetch);
// -1 reads the processor's again on the next call.
void setEveryPointPrefetchBytes(std::int64_t bytes);

// Double, single and uint8 images on the vector lanes, the other classes on
// the plain rule.
void sampleBilinearPointsSse2(ImageView image, const double *x, const double *y, std::int32_t count,
                              double *samples);
void sampleBilinearPointsAvx2(ImageView image, const double *x, const double *y, std::int32_t count,
                              double *samples);
void sampleBilinearPointsAvx512(ImageView image, const double *x, const double *y,
                                std::int32_t count, double *samples);
void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY);
// pickEdgesOneByOne on four profiles at once.
void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks, double *pickPositions,
                   double *strengths);
#endif

}  // namespace edgekit

#endif
