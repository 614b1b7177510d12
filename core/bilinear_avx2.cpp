// AVX2 forms of the array kernels: four points (or values) per step. Built with
// -mavx2 and run only where the processor has it (dispatch.cpp).
//
// sampleBilinear's rule, lane by lane: every comparison is the plain one (the
// same ordered or unordered predicate), the weights and terms are the same
// operations in the same order, and a term the rule skips is replaced by +0.0.
// Adding +0.0 leaves the sum's bits alone because the sum starts at +0.0 and
// so is never -0.0 (x + y is -0.0 only when both are), and a NaN sum stays the
// same NaN. A skipped neighbour is never read: the gathers are masked.
#include "paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <immintrin.h>

namespace {

struct BilinearConstants {
  __m256d zero, one, cols, rows;
  __m128i rowsInt, minusOne, minusRows;
};

// sum + term with sum as the first source, whose NaN x86 keeps when both are
// NaN, as the plain rule's sum = sum + term does; addition commutes for a
// compiler, so the order is pinned.
inline __m256d addToSum(__m256d sum, __m256d term) {
#if defined(__GNUC__)
  __m256d result;
  __asm__("vaddpd %2, %1, %0" : "=x"(result) : "x"(sum), "x"(term));
  return result;
#else
  return _mm256_add_pd(sum, term);
#endif
}

// The four neighbours' terms of four points, summed in the plain order.
inline __m256d sampleFour(const double *data, const BilinearConstants &c, __m256d x, __m256d y) {
  const __m256d fx = _mm256_floor_pd(x);
  const __m256d fy = _mm256_floor_pd(y);
  // fx >= 0 && fx <= cols && fy >= 0 && fy <= rows, as in sampleBilinear.
  const __m256d inDomain = _mm256_and_pd(
      _mm256_and_pd(_mm256_cmp_pd(fx, c.zero, _CMP_GE_OQ), _mm256_cmp_pd(fx, c.cols, _CMP_LE_OQ)),
      _mm256_and_pd(_mm256_cmp_pd(fy, c.zero, _CMP_GE_OQ), _mm256_cmp_pd(fy, c.rows, _CMP_LE_OQ)));

  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d k1 = _mm256_add_pd(fx, c.one);
  const __m256d l1 = _mm256_add_pd(fy, c.one);
  const __m256d a0 = _mm256_and_pd(_mm256_sub_pd(x, fx), absMask);
  const __m256d a1 = _mm256_and_pd(_mm256_sub_pd(x, k1), absMask);
  const __m256d b0 = _mm256_and_pd(_mm256_sub_pd(y, fy), absMask);
  const __m256d b1 = _mm256_and_pd(_mm256_sub_pd(y, l1), absMask);

  // Taken when !( !(a < 1) || k < 1 || k > cols ), that is a < 1 (ordered),
  // not k < 1 and not k > cols (unordered negations).
  const __m256d column0 =
      _mm256_and_pd(inDomain, _mm256_and_pd(_mm256_cmp_pd(a0, c.one, _CMP_LT_OQ),
                                            _mm256_and_pd(_mm256_cmp_pd(fx, c.one, _CMP_NLT_UQ),
                                                          _mm256_cmp_pd(fx, c.cols, _CMP_NGT_UQ))));
  const __m256d column1 =
      _mm256_and_pd(inDomain, _mm256_and_pd(_mm256_cmp_pd(a1, c.one, _CMP_LT_OQ),
                                            _mm256_and_pd(_mm256_cmp_pd(k1, c.one, _CMP_NLT_UQ),
                                                          _mm256_cmp_pd(k1, c.cols, _CMP_NGT_UQ))));
  const __m256d row0 = _mm256_and_pd(
      _mm256_cmp_pd(b0, c.one, _CMP_LT_OQ),
      _mm256_and_pd(_mm256_cmp_pd(fy, c.one, _CMP_NLT_UQ), _mm256_cmp_pd(fy, c.rows, _CMP_NGT_UQ)));
  const __m256d row1 = _mm256_and_pd(
      _mm256_cmp_pd(b1, c.one, _CMP_LT_OQ),
      _mm256_and_pd(_mm256_cmp_pd(l1, c.one, _CMP_NLT_UQ), _mm256_cmp_pd(l1, c.rows, _CMP_NGT_UQ)));
  const __m256d take00 = _mm256_and_pd(column0, row0);
  const __m256d take01 = _mm256_and_pd(column0, row1);
  const __m256d take10 = _mm256_and_pd(column1, row0);
  const __m256d take11 = _mm256_and_pd(column1, row1);

  // Storage position of (fx, fy): (fy - 1) + (fx - 1) * rows in 32-bit
  // arithmetic. Only lanes that pass are used, and there fx and fy are small
  // whole numbers, so the truncating conversion is exact.
  const __m128i column = _mm_add_epi32(_mm256_cvttpd_epi32(fx), c.minusOne);
  const __m128i row = _mm_add_epi32(_mm256_cvttpd_epi32(fy), c.minusOne);
  const __m128i at00 = _mm_add_epi32(row, _mm_mullo_epi32(column, c.rowsInt));
  const __m128i at01 = _mm_sub_epi32(at00, c.minusOne);
  const __m128i at10 = _mm_sub_epi32(at00, c.minusRows);
  const __m128i at11 = _mm_sub_epi32(at10, c.minusOne);

  const __m256d v00 = _mm256_mask_i32gather_pd(c.zero, data, at00, take00, 8);
  const __m256d v01 = _mm256_mask_i32gather_pd(c.zero, data, at01, take01, 8);
  const __m256d v10 = _mm256_mask_i32gather_pd(c.zero, data, at10, take10, 8);
  const __m256d v11 = _mm256_mask_i32gather_pd(c.zero, data, at11, take11, 8);

  const __m256d ua0 = _mm256_sub_pd(c.one, a0);
  const __m256d ua1 = _mm256_sub_pd(c.one, a1);
  const __m256d ub0 = _mm256_sub_pd(c.one, b0);
  const __m256d ub1 = _mm256_sub_pd(c.one, b1);
  const __m256d t00 = _mm256_and_pd(take00, _mm256_mul_pd(_mm256_mul_pd(ua0, ub0), v00));
  const __m256d t01 = _mm256_and_pd(take01, _mm256_mul_pd(_mm256_mul_pd(ua0, ub1), v01));
  const __m256d t10 = _mm256_and_pd(take10, _mm256_mul_pd(_mm256_mul_pd(ua1, ub0), v10));
  const __m256d t11 = _mm256_and_pd(take11, _mm256_mul_pd(_mm256_mul_pd(ua1, ub1), v11));

  __m256d sum = _mm256_add_pd(c.zero, t00);
  sum = addToSum(sum, t01);
  sum = addToSum(sum, t10);
  sum = addToSum(sum, t11);
  return sum;
}

}  // namespace

void sampleBilinearPointsAvx2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples) {
  // An empty image has no neighbour for any point; the plain loop handles it.
  if (image.rows <= 0 || image.cols <= 0) {
    sampleBilinearPointsPlain(image, x, y, count, samples);
    return;
  }
  const BilinearConstants c = {_mm256_setzero_pd(),        _mm256_set1_pd(1.0),
                               _mm256_set1_pd(image.cols), _mm256_set1_pd(image.rows),
                               _mm_set1_epi32(image.rows), _mm_set1_epi32(-1),
                               _mm_set1_epi32(-image.rows)};
  std::int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d sum = sampleFour(image.data, c, _mm256_loadu_pd(x + k), _mm256_loadu_pd(y + k));
    _mm256_storeu_pd(samples + k, sum);
  }
  for (; k < count; ++k) {
    samples[k] = sampleBilinear(image, x[k], y[k]);
  }
}

void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY) {
  clampCoordinateArraysPlain(x, y, upperX, upperY, clampedX, clampedY);
}

#endif
