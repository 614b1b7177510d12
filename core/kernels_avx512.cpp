// AVX-512 form of the sampling kernel: eight points per step. Built with
// -mavx512f and run only where the processor has it (dispatch.cpp).
//
// The rule lane by lane, as in kernels_avx2.cpp: the same comparisons, the
// same weight and term operations in the same order, a skipped term replaced
// by +0.0 (a zero-masking multiply), the sum's addition order pinned. Points
// well inside load their neighbours in pairs; the others gather them, with
// every lane that does not take a term masked out of its gather, so nothing
// outside the image is ever read.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
// GCC 12's header builds several intrinsics on an undefined source and then
// warns about it from within (GCC bug 105593); the warning is the header's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <cstdint>

namespace edgekit {

// How far ahead of the point being sampled the loop prefetches the image
// lines of a later point, and for images up to how many elements (32 MiB,
// about the last-level cache); measured in docs/performance.md.
constexpr std::int32_t prefetchDistance = 2048;
constexpr std::int64_t prefetchImageElements = std::int64_t{1} << 22;

namespace {

std::int64_t positionInside(std::int64_t at, std::int64_t last) {
  return at < 0 ? 0 : at > last ? last : at;
}

// Prefetches the lines of rows fy and fy + 1 in columns fx and fx + 1 of the
// point (x, y), each position clamped into the image (a prefetch never faults,
// but nothing outside the image is named either). Needs a non-empty image.
void prefetchColumnsOf(MatrixView image, double x, double y) {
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

}  // namespace

namespace {

struct WideConstants {
  __m512d zero, one, cols, rows, colsLessOne, rowsLessOne;
  __m256i rowsInt, oneInt;
  std::int32_t rowsCount;
};

// sum + term with sum as the first source, whose NaN x86 keeps when both are
// NaN, as the plain rule's sum = sum + term does.
inline __m512d addToSum(__m512d sum, __m512d term) {
#if defined(__GNUC__)
  __m512d result;
  __asm__("vaddpd %2, %1, %0" : "=v"(result) : "v"(sum), "v"(term));
  return result;
#else
  return _mm512_add_pd(sum, term);
#endif
}

inline __m512d sumInOrder(__m512d zero, __m512d t00, __m512d t01, __m512d t10, __m512d t11) {
  __m512d sum = _mm512_add_pd(zero, t00);
  sum = addToSum(sum, t01);
  sum = addToSum(sum, t10);
  return addToSum(sum, t11);
}

inline __m512d absolute(__m512d value) {
  return _mm512_castsi512_pd(
      _mm512_and_epi64(_mm512_castpd_si512(value), _mm512_set1_epi64(0x7fffffffffffffff)));
}

// (fy - 1) + (fx - 1) * rows in 32-bit lanes, exact wherever a lane takes a
// term (whole numbers within the image there); other lanes are masked.
inline __m256i storagePositions(const WideConstants &c, __m512d fx, __m512d fy) {
  return _mm512_cvttpd_epi32(
      _mm512_add_pd(_mm512_sub_pd(fy, c.one), _mm512_mul_pd(_mm512_sub_pd(fx, c.one), c.rows)));
}

// std::floor lane by lane.
inline __m512d floorOf(__m512d value) {
  return _mm512_roundscale_pd(value, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

inline __m512d gatherTaken(const double *data, __m256i position, __mmask8 take) {
  return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), take, position, data, 8);
}

// Any eight points: every test of sampleBilinear as a lane mask.
inline __m512d sampleEightAnywhere(const double *data, const WideConstants &c, __m512d x, __m512d y,
                                   __m512d fx, __m512d fy) {
  // fx >= 0 && fx <= cols && fy >= 0 && fy <= rows.
  const __mmask8 inDomain =
      _mm512_cmp_pd_mask(fx, c.zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(fx, c.cols, _CMP_LE_OQ) &
      _mm512_cmp_pd_mask(fy, c.zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(fy, c.rows, _CMP_LE_OQ);

  const __m512d k1 = _mm512_add_pd(fx, c.one);
  const __m512d l1 = _mm512_add_pd(fy, c.one);
  const __m512d a0 = absolute(_mm512_sub_pd(x, fx));
  const __m512d a1 = absolute(_mm512_sub_pd(x, k1));
  const __m512d b0 = absolute(_mm512_sub_pd(y, fy));
  const __m512d b1 = absolute(_mm512_sub_pd(y, l1));

  // Taken when a < 1 (ordered), not k < 1 and not k > cols (unordered).
  const __mmask8 column0 = inDomain & _mm512_cmp_pd_mask(a0, c.one, _CMP_LT_OQ) &
                           _mm512_cmp_pd_mask(fx, c.one, _CMP_NLT_UQ) &
                           _mm512_cmp_pd_mask(fx, c.cols, _CMP_NGT_UQ);
  const __mmask8 column1 = inDomain & _mm512_cmp_pd_mask(a1, c.one, _CMP_LT_OQ) &
                           _mm512_cmp_pd_mask(k1, c.one, _CMP_NLT_UQ) &
                           _mm512_cmp_pd_mask(k1, c.cols, _CMP_NGT_UQ);
  const __mmask8 row0 = _mm512_cmp_pd_mask(b0, c.one, _CMP_LT_OQ) &
                        _mm512_cmp_pd_mask(fy, c.one, _CMP_NLT_UQ) &
                        _mm512_cmp_pd_mask(fy, c.rows, _CMP_NGT_UQ);
  const __mmask8 row1 = _mm512_cmp_pd_mask(b1, c.one, _CMP_LT_OQ) &
                        _mm512_cmp_pd_mask(l1, c.one, _CMP_NLT_UQ) &
                        _mm512_cmp_pd_mask(l1, c.rows, _CMP_NGT_UQ);
  const __mmask8 take00 = column0 & row0;
  const __mmask8 take01 = column0 & row1;
  const __mmask8 take10 = column1 & row0;
  const __mmask8 take11 = column1 & row1;

  const __m256i at00 = storagePositions(c, fx, fy);
  const __m256i at01 = _mm256_add_epi32(at00, c.oneInt);
  const __m256i at10 = _mm256_add_epi32(at00, c.rowsInt);
  const __m256i at11 = _mm256_add_epi32(at10, c.oneInt);
  const __m512d v00 = gatherTaken(data, at00, take00);
  const __m512d v01 = gatherTaken(data, at01, take01);
  const __m512d v10 = gatherTaken(data, at10, take10);
  const __m512d v11 = gatherTaken(data, at11, take11);

  const __m512d ua0 = _mm512_sub_pd(c.one, a0);
  const __m512d ua1 = _mm512_sub_pd(c.one, a1);
  const __m512d ub0 = _mm512_sub_pd(c.one, b0);
  const __m512d ub1 = _mm512_sub_pd(c.one, b1);
  return sumInOrder(c.zero, _mm512_maskz_mul_pd(take00, _mm512_mul_pd(ua0, ub0), v00),
                    _mm512_maskz_mul_pd(take01, _mm512_mul_pd(ua0, ub1), v01),
                    _mm512_maskz_mul_pd(take10, _mm512_mul_pd(ua1, ub0), v10),
                    _mm512_maskz_mul_pd(take11, _mm512_mul_pd(ua1, ub1), v11));
}

// The element pairs at p, p + 1 for four storage positions, pair after pair.
inline __m512d pairsOfFour(const double *data, std::int32_t p0, std::int32_t p1, std::int32_t p2,
                           std::int32_t p3) {
  const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + p0)),
                                           _mm_loadu_pd(data + p1), 1);
  const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + p2)),
                                            _mm_loadu_pd(data + p3), 1);
  return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
}

// Eight points whose floors satisfy 1 <= fx <= cols - 1 and 1 <= fy <= rows - 1:
// all four neighbours lie in the image. a0 = x - fx and a1 = (fx + 1) - x are
// the bits of the plain fabs there (see kernels_avx2.cpp); only a whole x or
// y still drops its second column or row.
inline __m512d sampleEightInside(const double *data, const WideConstants &c, __m512d x, __m512d y,
                                 __m512d fx, __m512d fy) {
  const __m512d a0 = _mm512_sub_pd(x, fx);
  const __m512d a1 = _mm512_sub_pd(_mm512_add_pd(fx, c.one), x);
  const __m512d b0 = _mm512_sub_pd(y, fy);
  const __m512d b1 = _mm512_sub_pd(_mm512_add_pd(fy, c.one), y);
  const __mmask8 column1 = _mm512_cmp_pd_mask(a1, c.one, _CMP_LT_OQ);
  const __mmask8 row1 = _mm512_cmp_pd_mask(b1, c.one, _CMP_LT_OQ);

  // Rows fy and fy + 1 of a column are neighbours in storage: one 16-byte
  // load each, eight per column, then two unpacks make the four vectors.
  // Scalar loads: gathers measured several times slower on this processor.
  alignas(32) std::int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(at), storagePositions(c, fx, fy));
  const std::int32_t rows = c.rowsCount;
  const __m512d firstEven = pairsOfFour(data, at[0], at[2], at[4], at[6]);
  const __m512d firstOdd = pairsOfFour(data, at[1], at[3], at[5], at[7]);
  const __m512d secondEven = pairsOfFour(data + rows, at[0], at[2], at[4], at[6]);
  const __m512d secondOdd = pairsOfFour(data + rows, at[1], at[3], at[5], at[7]);
  const __m512d v00 = _mm512_unpacklo_pd(firstEven, firstOdd);
  const __m512d v01 = _mm512_unpackhi_pd(firstEven, firstOdd);
  const __m512d v10 = _mm512_unpacklo_pd(secondEven, secondOdd);
  const __m512d v11 = _mm512_unpackhi_pd(secondEven, secondOdd);

  const __m512d ua0 = _mm512_sub_pd(c.one, a0);
  const __m512d ua1 = _mm512_sub_pd(c.one, a1);
  const __m512d ub0 = _mm512_sub_pd(c.one, b0);
  const __m512d ub1 = _mm512_sub_pd(c.one, b1);
  return sumInOrder(c.zero, _mm512_mul_pd(_mm512_mul_pd(ua0, ub0), v00),
                    _mm512_maskz_mul_pd(row1, _mm512_mul_pd(ua0, ub1), v01),
                    _mm512_maskz_mul_pd(column1, _mm512_mul_pd(ua1, ub0), v10),
                    _mm512_maskz_mul_pd(column1 & row1, _mm512_mul_pd(ua1, ub1), v11));
}

inline __m512d sampleEight(const double *data, const WideConstants &c, __m512d x, __m512d y) {
  const __m512d fx = floorOf(x);
  const __m512d fy = floorOf(y);
  // Ordered tests: a NaN lane is not inside.
  const __mmask8 inside = _mm512_cmp_pd_mask(fx, c.one, _CMP_GE_OQ) &
                          _mm512_cmp_pd_mask(fx, c.colsLessOne, _CMP_LE_OQ) &
                          _mm512_cmp_pd_mask(fy, c.one, _CMP_GE_OQ) &
                          _mm512_cmp_pd_mask(fy, c.rowsLessOne, _CMP_LE_OQ);
  if (inside == 0xff) {
    return sampleEightInside(data, c, x, y, fx, fy);
  }
  return sampleEightAnywhere(data, c, x, y, fx, fy);
}

}  // namespace

void sampleBilinearPointsAvx512(MatrixView image, const double *x, const double *y,
                                std::int32_t count, double *samples) {
  // An empty image has no neighbour for any point.
  if (image.rows <= 0 || image.cols <= 0) {
    sampleBilinearPointsPlain(image, x, y, count, samples);
    return;
  }
  const WideConstants c = {_mm512_setzero_pd(),
                           _mm512_set1_pd(1.0),
                           _mm512_set1_pd(image.cols),
                           _mm512_set1_pd(image.rows),
                           _mm512_set1_pd(image.cols - 1.0),
                           _mm512_set1_pd(image.rows - 1.0),
                           _mm256_set1_epi32(image.rows),
                           _mm256_set1_epi32(1),
                           image.rows};
  // Steps start where the samples are 64-byte aligned, so that no store
  // straddles two cache lines (nor, when the coordinates share that
  // alignment, as arrays from one allocator usually do, any load); the
  // points before, and the last one to seven, go in masked lanes. Lanes
  // outside the mask load (0, 0), which has no neighbour in the image and
  // reads nothing, and are not stored.
  const auto maskedStep = [&](std::int32_t k, std::int32_t lanes) {
    const __mmask8 some = static_cast<__mmask8>((1u << lanes) - 1u);
    _mm512_mask_storeu_pd(samples + k, some,
                          sampleEight(image.data, c, _mm512_maskz_loadu_pd(some, x + k),
                                      _mm512_maskz_loadu_pd(some, y + k)));
  };
  std::int32_t k = 0;
  const std::int32_t misaligned =
      static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(samples) % 64 / sizeof(double));
  if (misaligned != 0 && count >= 8) {
    k = 8 - misaligned;
    maskedStep(0, k);
  }
  const bool prefetch = static_cast<std::int64_t>(image.rows) * image.cols <= prefetchImageElements;
  for (; k + 8 <= count; k += 8) {
    if (prefetch && k + prefetchDistance < count) {
      prefetchColumnsOf(image, x[k + prefetchDistance], y[k + prefetchDistance]);
    }
    _mm512_storeu_pd(samples + k,
                     sampleEight(image.data, c, _mm512_loadu_pd(x + k), _mm512_loadu_pd(y + k)));
  }
  if (k < count) {
    maskedStep(k, count - k);
  }
}

}  // namespace edgekit
#endif
