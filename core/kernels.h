// Numeric kernels of the toolkit: bilinear sampling, coordinate clamping and
// profile edge cost. Plain functions on plain data; nothing here knows the host.
//
// The rules of core/, which the builds for other platforms depend on:
// - core/ and mex/ include only what the macOS build has, which compiles
//   without an SDK (cmake/apple-macos.cmake): the compiler's own headers
//   (stddef.h, stdint.h, the intrinsics, cpuid.h) and the few declarations in
//   host/macos/include. No other standard library header, which is why
//   vector_kernels.h writes out the little it needs. The tests
//   macos_includes:* (tests/includes/) compile every file that way natively.
// - An instruction-set file, kernels_<isa>.cpp, names its instruction set in
//   the source (isa_target.h) and holds its code within
//   EDGEKIT_HAVE_X86_64_PATHS (kernel_paths.h), so every core/*.cpp builds
//   for every target with the same flags: CMake's, mkoctfile's and the Octave
//   package's Makefile's (octave/pkg/CMakeLists.txt refuses a core source
//   with options of its own, which the Makefile would not pass).
// - Everything in vector_kernels.h has internal linkage, so that each
//   instruction-set file keeps its own copy (the reason is given there).
// - EDGEKIT_ROUND_TO_DOUBLE (x87_rounding.h) follows every assignment the
//   rule rounds; without it the 32-bit Windows build keeps the value in the
//   x87 unit's wider registers and its results drift from the rule's.
//
// Every kernel trusts its caller for the limits stated at its declaration and
// tests none of them; the gateways in mex/ check user input before calling.
#ifndef EDGEKIT_CORE_KERNELS_H
#define EDGEKIT_CORE_KERNELS_H

#include <cstdint>

namespace edgekit {

// Read-only view of a column-major matrix of doubles. Element (r, c), 1-based,
// lies at data[(r - 1) + (c - 1) * rows]; rows * cols is below 2^31.
struct MatrixView {
  std::int32_t rows;
  std::int32_t cols;
  const double *data;
};

// The element classes an image may hold besides double. Each converts to
// double exactly, and an element is converted when it is read, so a result
// on such an image is bit for bit the result on the image converted to double.
enum ImageClass {
  imageDouble,
  imageSingle,
  imageUint8,
  imageInt8,
  imageUint16,
  imageInt16,
  imageUint32,
  imageInt32,
  imageClassCount
};

// Read-only view of an image whose elements are of the given class. Element
// (r, c), 1-based, lies at data[(r - 1) * rowStride + (c - 1) * columnStride],
// the strides counted in elements: a column-major image has rowStride 1 and
// columnStride rows, a row-major one rowStride cols and columnStride 1. The
// strides are not negative and every element's position is below 2^31.
struct ImageView {
  std::int32_t rows;
  std::int32_t cols;
  const void *data;
  ImageClass elements;
  std::int32_t rowStride;
  std::int32_t columnStride;
};

// A column-major image, laid out as in MatrixView.
inline ImageView columnMajorImage(std::int32_t rows, std::int32_t cols, const void *data,
                                  ImageClass elements) {
  return ImageView{rows, cols, data, elements, 1, rows};
}

inline ImageView imageOf(MatrixView matrix) {
  return columnMajorImage(matrix.rows, matrix.cols, matrix.data, imageDouble);
}

// The picks array holds at least maxProfiles rows, however few profiles there
// are; the profiles are rated that many at a time in fixed working storage.
constexpr int maxProfiles = 8;
// Samples per profile: the working storage of one profile.
constexpr int maxProfileSamples = 51;

// Bilinear sample of image at column coordinate x and row coordinate y, both
// 1-based. Neighbours are the columns k with |x - k| < 1 and the rows l with
// |y - l| < 1 (strict), summed in the order (fx,fy), (fx,fy+1), (fx+1,fy),
// (fx+1,fy+1) from +0.0, each term (1 - a) * (1 - b) * v rounded as written.
// Inside the sampling domain 1 <= x <= cols, 1 <= y <= rows only the image is
// read. A NaN or -Inf coordinate gives +0.0 and reads nothing. Outside the
// domain, neighbours outside the image count as 0 and are never read, so any
// coordinate pair is safe; a point farther than one pixel out gives +0.0.
double sampleBilinear(MatrixView image, double x, double y);

// samples[k] = sampleBilinear(image, x[k], y[k]) for every k < count, the
// image's elements converted to double; x, y and samples hold at least count
// doubles.
void sampleBilinearPoints(ImageView image, const double *x, const double *y, std::int32_t count,
                          double *samples);
inline void sampleBilinearPoints(MatrixView image, const double *x, const double *y,
                                 std::int32_t count, double *samples) {
  sampleBilinearPoints(imageOf(image), x, y, count, samples);
}

// value clamped into [lower, upper]: the lower bound first, then the upper,
// both strict comparisons, so NaN values and NaN bounds change nothing and an
// upper bound below the lower wins.
inline double clampBetween(double value, double lower, double upper) {
  if (value < lower) {
    value = lower;
  }
  if (value > upper) {
    value = upper;
  }
  return value;
}

// clampBetween(value, 1, upperBound): a 1-based coordinate.
double clampCoordinate(double value, double upperBound);

// clampedX[k] = clampCoordinate(x.data[k], upperX) and
// clampedY[k] = clampCoordinate(y[k], upperY) for every k < x.rows * x.cols.
// y, clampedX and clampedY hold at least that many doubles. When clampedY is
// null, y is not read and only the x pass runs. Does nothing when x is empty.
void clampCoordinateArrays(MatrixView x, const double *y, double upperX, double upperY,
                           double *clampedX, double *clampedY);

// Five-tap response |((s[i-2] + 2 s[i-1]) - 2 s[i+1]) - s[i+2]| at position i,
// evaluated in that order; needs 2 <= i <= count - 3. NaN or not negative.
double edgeResponse(const double *samples, int position);

// Searches positions 3 .. count - 4 for the first strict maximum of the
// response above 0 (NaN responses are passed over) and, if there is one, sets
// *pick to positionValues[that position], sets *strength (when not null) to
// the response there, edgeResponse's value, and returns that position (from
// 0); otherwise leaves *pick and *strength alone and returns -1.
// Needs count <= maxProfileSamples and, when count >= 7, count - 3 elements in
// positionValues.
int pickEdge(const double *samples, int count, const double *positionValues, double *pick,
             double *strength = nullptr);

// Samples each of the x.rows profiles (row q of x and the same storage
// positions of y) with sampleBilinear, picks its edge into picks[q] and returns
// sum over q < x.rows of (picks[q] - ref[0])^2, in profile order. picks holds
// max(maxProfiles, x.rows) zero-filled doubles, or is null when only the cost
// is wanted (a profile without a pick then counts as 0); rows past x.rows are
// never written. pickPositions and strengths, each when not null, are laid
// out like picks and receive, where a profile has a pick, its 1-based sample
// position and its strength: the response at the pick as pickEdge gives it,
// above 0 and possibly +Inf, never NaN. Elsewhere they are left as they are.
// Asking for them changes no pick and no cost.
// Needs x.cols <= maxProfileSamples, x.rows * x.cols elements in y,
// x.cols - 3 in positionValues when x.cols >= 7, and one in ref when
// x.rows >= 1.
double profileEdgeCost(MatrixView x, const double *y, const double *positionValues,
                       const double *ref, ImageView image, double *picks,
                       double *pickPositions = nullptr, double *strengths = nullptr);
inline double profileEdgeCost(MatrixView x, const double *y, const double *positionValues,
                              const double *ref, MatrixView image, double *picks,
                              double *pickPositions = nullptr, double *strengths = nullptr) {
  return profileEdgeCost(x, y, positionValues, ref, imageOf(image), picks, pickPositions,
                         strengths);
}

// Instruction-set paths of the array kernels (sampleBilinearPoints,
// clampCoordinateArrays, profileEdgeCost). Every path gives the same bits as
// the rule one element at a time, which is kernelPathPlain, the only path
// outside x86-64. The array kernels run on bestKernelPath().
enum KernelPath {
  kernelPathPlain,           // one element at a time, on every processor
  kernelPathSse2,            // two lanes; every x86-64 processor has SSE2
  kernelPathAvx2,            // four lanes, where the processor has AVX2
  kernelPathAvx512Sampling,  // sampling on eight lanes (AVX-512F), the rest as on AVX2
  kernelPathCount
};

// Whether this build has the path and this processor can run it.
bool kernelPathAvailable(KernelPath path);
// The fastest available path, chosen on first use from the processor's
// features; safe to call from several threads at once.
KernelPath bestKernelPath();
// "plain", "sse2", "avx2" or "avx512".
const char *kernelPathName(KernelPath path);

// The array kernels on a given path, which must be available; same contracts
// as above.
void sampleBilinearPointsOn(KernelPath path, ImageView image, const double *x, const double *y,
                            std::int32_t count, double *samples);
void clampCoordinateArraysOn(KernelPath path, MatrixView x, const double *y, double upperX,
                             double upperY, double *clampedX, double *clampedY);
double profileEdgeCostOn(KernelPath path, MatrixView x, const double *y,
                         const double *positionValues, const double *ref, ImageView image,
                         double *picks, double *pickPositions = nullptr,
                         double *strengths = nullptr);

inline void sampleBilinearPointsOn(KernelPath path, MatrixView image, const double *x,
                                   const double *y, std::int32_t count, double *samples) {
  sampleBilinearPointsOn(path, imageOf(image), x, y, count, samples);
}
inline double profileEdgeCostOn(KernelPath path, MatrixView x, const double *y,
                                const double *positionValues, const double *ref, MatrixView image,
                                double *picks, double *pickPositions = nullptr,
                                double *strengths = nullptr) {
  return profileEdgeCostOn(path, x, y, positionValues, ref, imageOf(image), picks, pickPositions,
                           strengths);
}

}  // namespace edgekit

#endif
