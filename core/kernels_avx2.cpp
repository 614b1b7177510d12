// AVX2 forms of the array kernels: four points (or values) per step. Compiled
// for AVX2 by the pragma below and run only where the processor has it
// (dispatch.cpp). The sampling and clamp loops are vector_kernels.h's; the
// edge pick is this file's own.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <immintrin.h>

#include <cstdint>

#include "isa_target.h"
#include "kernels.h"

EDGEKIT_TARGET_BEGIN("avx2")
#include "vector_kernels.h"

namespace edgekit {
namespace {

struct Avx2 : MeasuredPrefetches {
  static constexpr int lanes = 4;
  using Vec = __m256d;
  using Mask = __m256d;
  using Index = __m128i;
  static constexpr bool insideForm = true;
  // Points that jump about an image past the L2 cache take every point's
  // prefetch too: random bytes on 4096² (16 MiB) at 0.79 of the time,
  // doubles on 1024² at 0.96. AVX-512, with half the instructions a point,
  // took 1.28 to 1.55 of the time with it.
  static constexpr bool jumpEveryPointPastL2 = true;
  // The positions of a double image's points read back from memory, in the
  // prefetch and in pairs: random points on 4096² at 0.90 of the time.
  // Doubles alone: for singles and bytes, and on AVX-512, the compiler's
  // other register choices for the whole loop cost rows in the cache 2 to
  // 6 %.
  static constexpr bool positionsInMemory = true;
  static constexpr bool streamingStores = true;

  static Vec set1(double value) { return _mm256_set1_pd(value); }
  static Vec loadu(const double *from) { return _mm256_loadu_pd(from); }
  static void storeu(double *to, Vec value) { _mm256_storeu_pd(to, value); }
  static void stream(double *to, Vec value) { _mm256_stream_pd(to, value); }
  static void fence() { _mm_sfence(); }
  static Vec absolute(Vec a) {
    return _mm256_and_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff)));
  }
  static Vec floor(Vec a) { return _mm256_floor_pd(a); }
  static Index truncate(Vec a) { return _mm256_cvttpd_epi32(a); }
  static Index offset(Index at, std::int32_t by) { return _mm_add_epi32(at, _mm_set1_epi32(by)); }
  static Index within(Index at, std::int32_t last) {
    return _mm_min_epi32(_mm_max_epi32(at, _mm_setzero_si128()), _mm_set1_epi32(last));
  }
  static void storeIndex(std::int32_t *to, Index at) {
    _mm_store_si128(reinterpret_cast<__m128i *>(to), at);
  }

  template <Comparison comparison>
  static Mask compare(Vec a, Vec b) {
    return _mm256_cmp_pd(a, b, avxPredicate(comparison));
  }
  static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
  static bool allSet(Mask a) { return _mm256_movemask_pd(a) == 0xf; }
  static Vec keep(Mask take, Vec value) { return _mm256_and_pd(take, value); }

  // sum + term with sum as the first source, whose NaN x86 keeps when both
  // are NaN, as the plain rule's sum = sum + term does; addition commutes for
  // a compiler, so the order is pinned.
  static Vec addPinned(Vec sum, Vec term) {
    Vec result;
    __asm__("vaddpd %2, %1, %0" : "=x"(result) : "x"(sum), "x"(term));
    return result;
  }

  // Scalar loads, faster than a masked gather (docs/performance.md). A lane
  // that does not take the term reads element 0.
  template <class Element>
  static Vec gather(const Element *data, Index at, Mask take) {
    const __m128i packedTake = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
        _mm256_castpd_si256(take), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128i safe = _mm_and_si128(at, packedTake);
    const __m128d low = twoElements(data, _mm_cvtsi128_si32(safe), _mm_extract_epi32(safe, 1));
    const __m128d high = twoElements(data, _mm_extract_epi32(safe, 2), _mm_extract_epi32(safe, 3));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
  }

  // The elements at and at + 1 (into first0, first1) and at + stride and
  // at + stride + 1 (second0, second1), point by point, then unpacked: rows fy
  // and fy + 1 of columns fx and fx + 1 where the row stride is 1, columns fx
  // and fx + 1 of rows fy and fy + 1 where the column stride is 1.
  template <class Element>
  static void pairs(const Element *data, Index at, std::int32_t stride, Vec &first0, Vec &first1,
                    Vec &second0, Vec &second1) {
    alignas(16) std::int32_t p[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(p), at);
    if constexpr (isElement<Element, std::uint8_t>) {
      // Each pair of bytes as one 16-bit lane, the first pairs of the four
      // points, then the second: the low bytes are at, the high at + 1.
      const __m128i both = _mm_setr_epi16(
          bytePair(data + p[0]), bytePair(data + p[1]), bytePair(data + p[2]),
          bytePair(data + p[3]), bytePair(data + p[0] + stride), bytePair(data + p[1] + stride),
          bytePair(data + p[2] + stride), bytePair(data + p[3] + stride));
      const __m128i low = _mm_and_si128(both, _mm_set1_epi16(0xff));
      const __m128i high = _mm_srli_epi16(both, 8);
      first0 = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(low));
      first1 = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(high));
      second0 = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(low, 8)));
      second1 = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(high, 8)));
      return;
    }
    if constexpr (positionsInMemory && isElement<Element, double>) {
      keepInMemory(p);
    }
    const Vec first02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(data, p[0])), pairAt(data, p[2]), 1);
    const Vec first13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(data, p[1])), pairAt(data, p[3]), 1);
    // The second pair of each point from a base one stride on: the same
    // positions, with no add and sign extension per load.
    const Element *next = data + stride;
    const Vec second02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(next, p[0])), pairAt(next, p[2]), 1);
    const Vec second13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(next, p[1])), pairAt(next, p[3]), 1);
    first0 = _mm256_unpacklo_pd(first02, first13);
    first1 = _mm256_unpackhi_pd(first02, first13);
    second0 = _mm256_unpacklo_pd(second02, second13);
    second1 = _mm256_unpackhi_pd(second02, second13);
  }

  // MAXPD and MINPD give their second operand when either is NaN, which is
  // exactly "v < 1 ? 1 : v" and "b < v ? b : v".
  static Vec clamp(Vec value, Vec one, Vec upperBound) {
    return _mm256_min_pd(upperBound, _mm256_max_pd(one, value));
  }
};

}  // namespace

void sampleBilinearPointsAvx2(ImageView image, const double *x, const double *y, std::int32_t count,
                              double *samples) {
  sampleImagePoints<Avx2>(image, x, y, count, samples);
}

void clampCoordinateArraysAvx2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY) {
  clampArrays<Avx2>(x, y, upperX, upperY, clampedX, clampedY);
}

void pickEdgesAvx2(const double *samples, std::int32_t profiles, std::int32_t count,
                   const double *positionValues, double *picks, double *pickPositions,
                   double *strengths) {
  // Sample j of profile q at q + j * maxProfiles, the spare lanes zero: with
  // eight profiles that is storage order already.
  double spread[maxProfiles * maxProfileSamples];
  const double *byPosition = samples;
  if (profiles != maxProfiles) {
    for (std::int32_t j = 0; j < count; ++j) {
      for (std::int32_t q = 0; q < maxProfiles; ++q) {
        spread[q + j * maxProfiles] = q < profiles ? samples[q + j * profiles] : 0.0;
      }
    }
    byPosition = spread;
  }
  // Four profiles per lane group, one position after another: each lane runs
  // pickEdge's search on its own profile, the same response arithmetic in the
  // same order and the same strict, ordered comparison, with blends in place
  // of its branch. A lane's pick and its position start as what their slots
  // hold, and so does its strength (the best response), so a profile without
  // an edge leaves all three as they were.
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  for (std::int32_t q0 = 0; q0 < profiles; q0 += 4) {
    const std::int32_t lanes = profiles - q0 < 4 ? profiles - q0 : 4;
    alignas(32) double slot[4] = {0.0, 0.0, 0.0, 0.0};
    alignas(32) double positionSlot[4] = {0.0, 0.0, 0.0, 0.0};
    alignas(32) double strengthSlot[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
      slot[lane] = picks[q0 + lane];
      positionSlot[lane] = pickPositions[q0 + lane];
      strengthSlot[lane] = strengths[q0 + lane];
    }
    __m256d pick = _mm256_load_pd(slot);
    __m256d position = _mm256_load_pd(positionSlot);
    __m256d best = _mm256_setzero_pd();
    __m256d strength = _mm256_load_pd(strengthSlot);
    const double *s = byPosition + q0;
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
      strength = _mm256_blendv_pd(strength, response, better);
      pick = _mm256_blendv_pd(pick, _mm256_set1_pd(positionValues[i]), better);
      position = _mm256_blendv_pd(position, _mm256_set1_pd(i + 1.0), better);
    }
    _mm256_store_pd(slot, pick);
    _mm256_store_pd(positionSlot, position);
    _mm256_store_pd(strengthSlot, strength);
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
      picks[q0 + lane] = slot[lane];
      pickPositions[q0 + lane] = positionSlot[lane];
      strengths[q0 + lane] = strengthSlot[lane];
    }
  }
}

}  // namespace edgekit

EDGEKIT_TARGET_END
#endif
