// SSE2 forms of the array kernels, two points (or values) per step: the
// baseline of every x86-64 processor. Same lane-by-lane argument as in
// kernels_avx2.cpp; SSE2 has neither a floor nor a masked load, so floor is
// built from the truncating conversion and a skipped neighbour's load is sent
// to element 0 instead (inside the image) and its term masked to +0.0.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <emmintrin.h>

namespace edgekit {

namespace {

struct BilinearConstants {
  __m128d zero, one, cols, rows, absMask;
};

// floor(x) wherever it lies in [-2^31, 2^31); elsewhere (NaN included) a value
// of -2^31 or -2^31 - 1, which fails the domain test just as the true floor
// would, since cols and rows are below 2^31.
inline __m128d floorInt32Range(__m128d x, __m128d one) {
  const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
  return _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, x), one));
}

// Storage positions of two lanes, with lanes that do not take the term sent
// to 0.
inline void safePositions(__m128d position, __m128d take, int &lane0, int &lane1) {
  const __m128i packedTake = _mm_shuffle_epi32(_mm_castpd_si128(take), _MM_SHUFFLE(3, 3, 2, 0));
  const __m128i safe = _mm_and_si128(_mm_cvttpd_epi32(position), packedTake);
  lane0 = _mm_cvtsi128_si32(safe);
  lane1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(safe, _MM_SHUFFLE(1, 1, 1, 1)));
}

inline __m128d loadTwo(const double *data, __m128d position, __m128d take) {
  int lane0, lane1;
  safePositions(position, take, lane0, lane1);
  return _mm_loadh_pd(_mm_load_sd(data + lane0), data + lane1);
}

// sum + term with sum as the first operand, whose NaN x86 keeps when both are
// NaN, as the plain rule's sum = sum + term does. The two-operand SSE form
// overwrites its first operand, so a compiler would gladly swap them.
inline __m128d addToSum(__m128d sum, __m128d term) {
#if defined(__GNUC__)
  __asm__("addpd %1, %0" : "+x"(sum) : "x"(term));
  return sum;
#else
  return _mm_add_pd(sum, term);
#endif
}

inline __m128d sampleTwo(const double *data, const BilinearConstants &c, __m128d x, __m128d y) {
  const __m128d fx = floorInt32Range(x, c.one);
  const __m128d fy = floorInt32Range(y, c.one);
  const __m128d inDomain =
      _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(fx, c.zero), _mm_cmple_pd(fx, c.cols)),
                 _mm_and_pd(_mm_cmpge_pd(fy, c.zero), _mm_cmple_pd(fy, c.rows)));

  const __m128d k1 = _mm_add_pd(fx, c.one);
  const __m128d l1 = _mm_add_pd(fy, c.one);
  const __m128d a0 = _mm_and_pd(_mm_sub_pd(x, fx), c.absMask);
  const __m128d a1 = _mm_and_pd(_mm_sub_pd(x, k1), c.absMask);
  const __m128d b0 = _mm_and_pd(_mm_sub_pd(y, fy), c.absMask);
  const __m128d b1 = _mm_and_pd(_mm_sub_pd(y, l1), c.absMask);

  const __m128d column0 = _mm_and_pd(
      inDomain, _mm_and_pd(_mm_cmplt_pd(a0, c.one),
                           _mm_and_pd(_mm_cmpnlt_pd(fx, c.one), _mm_cmpngt_pd(fx, c.cols))));
  const __m128d column1 = _mm_and_pd(
      inDomain, _mm_and_pd(_mm_cmplt_pd(a1, c.one),
                           _mm_and_pd(_mm_cmpnlt_pd(k1, c.one), _mm_cmpngt_pd(k1, c.cols))));
  const __m128d row0 = _mm_and_pd(_mm_cmplt_pd(b0, c.one),
                                  _mm_and_pd(_mm_cmpnlt_pd(fy, c.one), _mm_cmpngt_pd(fy, c.rows)));
  const __m128d row1 = _mm_and_pd(_mm_cmplt_pd(b1, c.one),
                                  _mm_and_pd(_mm_cmpnlt_pd(l1, c.one), _mm_cmpngt_pd(l1, c.rows)));
  const __m128d take00 = _mm_and_pd(column0, row0);
  const __m128d take01 = _mm_and_pd(column0, row1);
  const __m128d take10 = _mm_and_pd(column1, row0);
  const __m128d take11 = _mm_and_pd(column1, row1);

  // (fy - 1) + (fx - 1) * rows, exact in double where a lane takes a term.
  const __m128d at00 = _mm_add_pd(_mm_sub_pd(fy, c.one), _mm_mul_pd(_mm_sub_pd(fx, c.one), c.rows));
  const __m128d at01 = _mm_add_pd(at00, c.one);
  const __m128d at10 = _mm_add_pd(at00, c.rows);
  const __m128d at11 = _mm_add_pd(at10, c.one);
  const __m128d v00 = loadTwo(data, at00, take00);
  const __m128d v01 = loadTwo(data, at01, take01);
  const __m128d v10 = loadTwo(data, at10, take10);
  const __m128d v11 = loadTwo(data, at11, take11);

  const __m128d ua0 = _mm_sub_pd(c.one, a0);
  const __m128d ua1 = _mm_sub_pd(c.one, a1);
  const __m128d ub0 = _mm_sub_pd(c.one, b0);
  const __m128d ub1 = _mm_sub_pd(c.one, b1);
  const __m128d t00 = _mm_and_pd(take00, _mm_mul_pd(_mm_mul_pd(ua0, ub0), v00));
  const __m128d t01 = _mm_and_pd(take01, _mm_mul_pd(_mm_mul_pd(ua0, ub1), v01));
  const __m128d t10 = _mm_and_pd(take10, _mm_mul_pd(_mm_mul_pd(ua1, ub0), v10));
  const __m128d t11 = _mm_and_pd(take11, _mm_mul_pd(_mm_mul_pd(ua1, ub1), v11));

  __m128d sum = _mm_add_pd(c.zero, t00);
  sum = addToSum(sum, t01);
  sum = addToSum(sum, t10);
  sum = addToSum(sum, t11);
  return sum;
}

// clampCoordinate on two values: MAXPD and MINPD give their second operand
// when either is NaN, which is exactly "v < 1 ? 1 : v" and "b < v ? b : v".
inline __m128d clampTwo(__m128d value, __m128d one, __m128d upperBound) {
  return _mm_min_pd(upperBound, _mm_max_pd(one, value));
}

void clampPass(const double *values, double upperBound, std::int32_t count, double *clamped) {
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d upper = _mm_set1_pd(upperBound);
  std::int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    _mm_storeu_pd(clamped + k, clampTwo(_mm_loadu_pd(values + k), one, upper));
  }
  for (; k < count; ++k) {
    clamped[k] = clampCoordinate(values[k], upperBound);
  }
}

}  // namespace

void sampleBilinearPointsSse2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples) {
  // An empty image has no neighbour for any point (and no element 0).
  if (image.rows <= 0 || image.cols <= 0) {
    sampleBilinearPointsPlain(image, x, y, count, samples);
    return;
  }
  const BilinearConstants c = {_mm_setzero_pd(), _mm_set1_pd(1.0), _mm_set1_pd(image.cols),
                               _mm_set1_pd(image.rows),
                               _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff))};
  std::int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    _mm_storeu_pd(samples + k, sampleTwo(image.data, c, _mm_loadu_pd(x + k), _mm_loadu_pd(y + k)));
  }
  for (; k < count; ++k) {
    samples[k] = sampleBilinear(image, x[k], y[k]);
  }
}

void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY) {
  if (x.rows <= 0 || x.cols <= 0) {
    return;
  }
  const std::int32_t count = x.rows * x.cols;
  clampPass(x.data, upperX, count, clampedX);
  if (clampedY != nullptr) {
    clampPass(y, upperY, count, clampedY);
  }
}

}  // namespace edgekit
#endif
