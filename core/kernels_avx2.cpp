// AVX2 forms of the array kernels: four points (or values) per step. Built with
// -mavx2 and run only where the processor has it (dispatch.cpp).
//
// sampleBilinear's rule, lane by lane: every comparison is the plain one (the
// same ordered or unordered predicate), the weights and terms are the same
// operations in the same order, and a term the rule skips is replaced by +0.0.
// Adding +0.0 leaves the sum's bits alone because the sum starts at +0.0 and
// so is never -0.0 (x + y is -0.0 only when both are), and a NaN sum stays the
// same NaN. A skipped neighbour's value never reaches the sum; where the load
// of a skipped lane is cheaper than a branch, it reads an element inside the
// image (never one outside) and the mask drops it.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <immintrin.h>

#include <cstdint>

namespace edgekit {

namespace {

struct BilinearConstants {
  __m256d zero, one, cols, rows, colsLessOne, rowsLessOne, absMask;
  std::int32_t rowsInt;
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

inline __m256d sumInOrder(__m256d zero, __m256d t00, __m256d t01, __m256d t10, __m256d t11) {
  __m256d sum = _mm256_add_pd(zero, t00);
  sum = addToSum(sum, t01);
  sum = addToSum(sum, t10);
  return addToSum(sum, t11);
}

// (fy - 1) + (fx - 1) * rows, the storage position of (fx, fy), in 32-bit
// lanes: exact in double wherever a lane takes a term, since there fx and fy
// are whole numbers within the image.
inline __m128i storagePositions(const BilinearConstants &c, __m256d fx, __m256d fy) {
  return _mm256_cvttpd_epi32(
      _mm256_add_pd(_mm256_sub_pd(fy, c.one), _mm256_mul_pd(_mm256_sub_pd(fx, c.one), c.rows)));
}

// Four elements at the given storage positions; a lane that does not take the
// term reads element 0 instead and its term is masked. Scalar loads: on the
// processors we measured, a masked gather was about twice as slow.
inline __m256d loadFour(const double *data, __m128i position, __m256d take) {
  const __m128i packedTake = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
      _mm256_castpd_si256(take), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
  const __m128i safe = _mm_and_si128(position, packedTake);
  const __m128d low =
      _mm_loadh_pd(_mm_load_sd(data + _mm_cvtsi128_si32(safe)), data + _mm_extract_epi32(safe, 1));
  const __m128d high = _mm_loadh_pd(_mm_load_sd(data + _mm_extract_epi32(safe, 2)),
                                    data + _mm_extract_epi32(safe, 3));
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// Any four points: the rule with every test of sampleBilinear as a mask.
inline __m256d sampleFourAnywhere(const double *data, const BilinearConstants &c, __m256d x,
                                  __m256d y, __m256d fx, __m256d fy) {
  // fx >= 0 && fx <= cols && fy >= 0 && fy <= rows.
  const __m256d inDomain = _mm256_and_pd(
      _mm256_and_pd(_mm256_cmp_pd(fx, c.zero, _CMP_GE_OQ), _mm256_cmp_pd(fx, c.cols, _CMP_LE_OQ)),
      _mm256_and_pd(_mm256_cmp_pd(fy, c.zero, _CMP_GE_OQ), _mm256_cmp_pd(fy, c.rows, _CMP_LE_OQ)));

  const __m256d k1 = _mm256_add_pd(fx, c.one);
  const __m256d l1 = _mm256_add_pd(fy, c.one);
  const __m256d a0 = _mm256_and_pd(_mm256_sub_pd(x, fx), c.absMask);
  const __m256d a1 = _mm256_and_pd(_mm256_sub_pd(x, k1), c.absMask);
  const __m256d b0 = _mm256_and_pd(_mm256_sub_pd(y, fy), c.absMask);
  const __m256d b1 = _mm256_and_pd(_mm256_sub_pd(y, l1), c.absMask);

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

  const __m128i at00 = storagePositions(c, fx, fy);
  const __m128i at01 = _mm_add_epi32(at00, _mm_set1_epi32(1));
  const __m128i at10 = _mm_add_epi32(at00, _mm_set1_epi32(c.rowsInt));
  const __m128i at11 = _mm_add_epi32(at10, _mm_set1_epi32(1));
  const __m256d v00 = loadFour(data, at00, take00);
  const __m256d v01 = loadFour(data, at01, take01);
  const __m256d v10 = loadFour(data, at10, take10);
  const __m256d v11 = loadFour(data, at11, take11);

  const __m256d ua0 = _mm256_sub_pd(c.one, a0);
  const __m256d ua1 = _mm256_sub_pd(c.one, a1);
  const __m256d ub0 = _mm256_sub_pd(c.one, b0);
  const __m256d ub1 = _mm256_sub_pd(c.one, b1);
  return sumInOrder(c.zero, _mm256_and_pd(take00, _mm256_mul_pd(_mm256_mul_pd(ua0, ub0), v00)),
                    _mm256_and_pd(take01, _mm256_mul_pd(_mm256_mul_pd(ua0, ub1), v01)),
                    _mm256_and_pd(take10, _mm256_mul_pd(_mm256_mul_pd(ua1, ub0), v10)),
                    _mm256_and_pd(take11, _mm256_mul_pd(_mm256_mul_pd(ua1, ub1), v11)));
}

// Four points whose floors satisfy 1 <= fx <= cols - 1 and 1 <= fy <= rows - 1:
// all four neighbours lie in the image, so both rows of a column come in one
// load. There a0 = x - fx (never negative) and a1 = (fx + 1) - x (the exact
// negation of the negative x - (fx + 1)), the bits of the plain fabs; the
// column and row tests that are true reduce away, and only a whole x or y
// still drops its second column or row (a1 or b1 equal to 1).
inline __m256d sampleFourInside(const double *data, const BilinearConstants &c, __m256d x,
                                __m256d y, __m256d fx, __m256d fy) {
  const __m256d a0 = _mm256_sub_pd(x, fx);
  const __m256d a1 = _mm256_sub_pd(_mm256_add_pd(fx, c.one), x);
  const __m256d b0 = _mm256_sub_pd(y, fy);
  const __m256d b1 = _mm256_sub_pd(_mm256_add_pd(fy, c.one), y);
  const __m256d column1 = _mm256_cmp_pd(a1, c.one, _CMP_LT_OQ);
  const __m256d row1 = _mm256_cmp_pd(b1, c.one, _CMP_LT_OQ);

  alignas(16) std::int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(at), storagePositions(c, fx, fy));
  const std::int32_t rows = c.rowsInt;
  // Rows fy and fy + 1 of columns fx (first) and fx + 1 (second), point by point.
  const __m256d first02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + at[0])),
                                               _mm_loadu_pd(data + at[2]), 1);
  const __m256d first13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + at[1])),
                                               _mm_loadu_pd(data + at[3]), 1);
  const __m256d second02 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + at[0] + rows)),
                           _mm_loadu_pd(data + at[2] + rows), 1);
  const __m256d second13 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(data + at[1] + rows)),
                           _mm_loadu_pd(data + at[3] + rows), 1);
  const __m256d v00 = _mm256_unpacklo_pd(first02, first13);
  const __m256d v01 = _mm256_unpackhi_pd(first02, first13);
  const __m256d v10 = _mm256_unpacklo_pd(second02, second13);
  const __m256d v11 = _mm256_unpackhi_pd(second02, second13);

  const __m256d ua0 = _mm256_sub_pd(c.one, a0);
  const __m256d ua1 = _mm256_sub_pd(c.one, a1);
  const __m256d ub0 = _mm256_sub_pd(c.one, b0);
  const __m256d ub1 = _mm256_sub_pd(c.one, b1);
  return sumInOrder(
      c.zero, _mm256_mul_pd(_mm256_mul_pd(ua0, ub0), v00),
      _mm256_and_pd(row1, _mm256_mul_pd(_mm256_mul_pd(ua0, ub1), v01)),
      _mm256_and_pd(column1, _mm256_mul_pd(_mm256_mul_pd(ua1, ub0), v10)),
      _mm256_and_pd(_mm256_and_pd(column1, row1), _mm256_mul_pd(_mm256_mul_pd(ua1, ub1), v11)));
}

inline __m256d sampleFour(const double *data, const BilinearConstants &c, __m256d x, __m256d y) {
  const __m256d fx = _mm256_floor_pd(x);
  const __m256d fy = _mm256_floor_pd(y);
  // Ordered tests: a NaN lane is not inside.
  const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(fx, c.one, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(fx, c.colsLessOne, _CMP_LE_OQ)),
                                       _mm256_and_pd(_mm256_cmp_pd(fy, c.one, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(fy, c.rowsLessOne, _CMP_LE_OQ)));
  if (_mm256_movemask_pd(inside) == 0xf) {
    return sampleFourInside(data, c, x, y, fx, fy);
  }
  return sampleFourAnywhere(data, c, x, y, fx, fy);
}

}  // namespace

void sampleBilinearPointsAvx2(MatrixView image, const double *x, const double *y,
                              std::int32_t count, double *samples) {
  // An empty image has no neighbour for any point (and no element 0).
  if (image.rows <= 0 || image.cols <= 0) {
    sampleBilinearPointsPlain(image, x, y, count, samples);
    return;
  }
  const BilinearConstants c = {_mm256_setzero_pd(),
                               _mm256_set1_pd(1.0),
                               _mm256_set1_pd(image.cols),
                               _mm256_set1_pd(image.rows),
                               _mm256_set1_pd(image.cols - 1.0),
                               _mm256_set1_pd(image.rows - 1.0),
                               _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff)),
                               image.rows};
  std::int32_t k = 0;
  // No software prefetch: random points already keep several misses in
  // flight (each step is independent of the last), and prefetching the next
  // points' columns measured slower, on random points too.
  for (; k + 4 <= count; k += 4) {
    _mm256_storeu_pd(samples + k,
                     sampleFour(image.data, c, _mm256_loadu_pd(x + k), _mm256_loadu_pd(y + k)));
  }
  for (; k < count; ++k) {
    samples[k] = sampleBilinear(image, x[k], y[k]);
  }
}

namespace {

// Arrays of at least this many doubles are written with streaming stores:
// they outgrow the caches, and a streaming store skips reading each output
// line before it is overwritten, a third of the traffic.
constexpr std::int32_t streamingStoreCount = 1 << 18;

// clampCoordinate on four values: MAXPD and MINPD give their second operand
// when either is NaN, which is exactly "v < 1 ? 1 : v" and "b < v ? b : v".
inline __m256d clampFour(__m256d value, __m256d one, __m256d upperBound) {
  return _mm256_min_pd(upperBound, _mm256_max_pd(one, value));
}

void clampPass(const double *values, double upperBound, std::int32_t count, double *clamped) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d upper = _mm256_set1_pd(upperBound);
  std::int32_t k = 0;
  if (count >= streamingStoreCount) {
    // Streaming stores want 32-byte aligned addresses.
    for (; k < count && reinterpret_cast<std::uintptr_t>(clamped + k) % 32 != 0; ++k) {
      clamped[k] = clampCoordinate(values[k], upperBound);
    }
    for (; k + 4 <= count; k += 4) {
      _mm256_stream_pd(clamped + k, clampFour(_mm256_loadu_pd(values + k), one, upper));
    }
    _mm_sfence();
  } else {
    for (; k + 4 <= count; k += 4) {
      _mm256_storeu_pd(clamped + k, clampFour(_mm256_loadu_pd(values + k), one, upper));
    }
  }
  for (; k < count; ++k) {
    clamped[k] = clampCoordinate(values[k], upperBound);
  }
}

}  // namespace

void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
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

void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks) {
  // Four profiles per lane group, one position after another: each lane runs
  // pickEdge's search on its own profile, the same response arithmetic in the
  // same order and the same strict, ordered comparison, with blends in place
  // of its branch. A lane's pick starts as what its slot holds, so a profile
  // without an edge leaves its slot as it was.
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  for (std::int32_t q0 = 0; q0 < profiles; q0 += 4) {
    const std::int32_t lanes = profiles - q0 < 4 ? profiles - q0 : 4;
    alignas(32) double slot[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
      slot[lane] = picks[q0 + lane];
    }
    __m256d pick = _mm256_load_pd(slot);
    __m256d best = _mm256_setzero_pd();
    const double *s = samples + q0;
    for (std::int32_t i = 3; i <= count - 4; ++i) {
      const __m256d before2 = _mm256_loadu_pd(s + (i - 2) * maxProfiles);
      const __m256d before1 = _mm256_loadu_pd(s + (i - 1) * maxProfiles);
      const __m256d after1 = _mm256_loadu_pd(s + (i + 1) * maxProfiles);
      const __m256d after2 = _mm256_loadu_pd(s + (i + 2) * maxProfiles);
      const __m256d difference =
          _mm256_sub_pd(_mm256_sub_pd(_mm256_add_pd(before2, _mm256_mul_pd(two, before1)),
                                      _mm256_mul_pd(two, after1)),
                        after2);
      const __m256d response = _mm256_and_pd(difference, absMask);
      const __m256d better = _mm256_cmp_pd(response, best, _CMP_GT_OQ);
      best = _mm256_blendv_pd(best, response, better);
      pick = _mm256_blendv_pd(pick, _mm256_set1_pd(positionValues[i]), better);
    }
    _mm256_store_pd(slot, pick);
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
      picks[q0 + lane] = slot[lane];
    }
  }
}

}  // namespace edgekit
#endif
