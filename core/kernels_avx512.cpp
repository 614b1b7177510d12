// AVX-512 form of the sampling kernel: eight points per step. Compiled for
// AVX-512F by the pragma below and run only where the processor has it
// (dispatch.cpp); the loop is vector_kernels.h's. Points well inside load
// their neighbours in pairs; the others gather them, with every lane that
// does not take a term masked out of its gather, so nothing outside the
// image is ever read.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
// GCC 12's header builds several intrinsics on a deliberately undefined value
// (_mm512_undefined_pd) and, at -O2, reports it where they are inlined into
// this file (GCC bug 105593): the warning is the header's, so it is off for
// the whole file, whose calls are where GCC places it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "isa_target.h"
#include "kernels.h"

EDGEKIT_TARGET_BEGIN("avx512f")
#include "vector_kernels.h"

namespace edgekit {
namespace {

struct Avx512 : MeasuredPrefetches {
  static constexpr int lanes = 8;
  using Vec = __m512d;
  using Mask = __mmask8;
  using Index = __m256i;
  static constexpr bool insideForm = true;
  static constexpr bool jumpEveryPointPastL2 = false;
  static constexpr bool positionsInMemory = false;

  static Vec set1(double value) { return _mm512_set1_pd(value); }
  static Vec loadu(const double *from) { return _mm512_loadu_pd(from); }
  static void storeu(double *to, Vec value) { _mm512_storeu_pd(to, value); }
  static Vec absolute(Vec a) {
    return _mm512_castsi512_pd(
        _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7fffffffffffffff)));
  }
  static Vec floor(Vec a) {
    return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  static Index truncate(Vec a) { return _mm512_cvttpd_epi32(a); }
  static Index offset(Index at, std::int32_t by) {
    return _mm256_add_epi32(at, _mm256_set1_epi32(by));
  }
  static Index within(Index at, std::int32_t last) {
    return _mm256_min_epi32(_mm256_max_epi32(at, _mm256_setzero_si256()), _mm256_set1_epi32(last));
  }
  static void storeIndex(std::int32_t *to, Index at) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(to), at);
  }

  template <Comparison comparison>
  static Mask compare(Vec a, Vec b) {
    return _mm512_cmp_pd_mask(a, b, avxPredicate(comparison));
  }
  static Mask both(Mask a, Mask b) { return a & b; }
  static bool allSet(Mask a) { return a == 0xff; }
  static Vec keep(Mask take, Vec value) { return _mm512_maskz_mov_pd(take, value); }

  // sum + term with sum as the first source, whose NaN x86 keeps when both
  // are NaN, as the plain rule's sum = sum + term does.
  static Vec addPinned(Vec sum, Vec term) {
    Vec result;
    __asm__("vaddpd %2, %1, %0" : "=v"(result) : "v"(sum), "v"(term));
    return result;
  }

  // Masked gathers for doubles and singles; bytes have no gather, so they
  // come one by one, a lane that does not take the term reading element 0.
  template <class Element>
  static Vec gather(const Element *data, Index at, Mask take) {
    if constexpr (isElement<Element, double>) {
      return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), take, at, data, 8);
    } else if constexpr (isElement<Element, float>) {
      // AVX2's gather, whose index is one of ymm0 to ymm15: AVX-512's may get
      // zmm16 or above, which Bochs, the emulator the AVX-512 tests run on,
      // refuses as an invalid opcode. The same loads, lane by lane.
      const __m256 lanes = _mm256_castsi256_ps(
          _mm512_castsi512_si256(_mm512_maskz_set1_epi32(static_cast<__mmask16>(take), -1)));
      return _mm512_cvtps_pd(_mm256_mask_i32gather_ps(_mm256_setzero_ps(), data, at, lanes, 4));
    } else {
      alignas(32) std::int32_t p[8];
      _mm256_store_si256(reinterpret_cast<__m256i *>(p),
                         _mm512_castsi512_si256(_mm512_maskz_mov_epi32(
                             static_cast<__mmask16>(take), _mm512_castsi256_si512(at))));
      return _mm512_setr_pd(data[p[0]], data[p[1]], data[p[2]], data[p[3]], data[p[4]], data[p[5]],
                            data[p[6]], data[p[7]]);
    }
  }

  // Two neighbours in storage (rows fy and fy + 1 of a column, or columns fx
  // and fx + 1 of a row): one load each, eight per pair, then two unpacks make
  // the four vectors (kernels_avx2.cpp says which goes where). Scalar loads:
  // faster than gathers for these points (docs/performance.md).
  template <class Element>
  static Vec pairsOfFour(const Element *data, std::int32_t p0, std::int32_t p1, std::int32_t p2,
                         std::int32_t p3) {
    const __m256d low =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(data, p0)), pairAt(data, p1), 1);
    const __m256d high =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pairAt(data, p2)), pairAt(data, p3), 1);
    return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
  }
  template <class Element>
  static void pairs(const Element *data, Index at, std::int32_t stride, Vec &first0, Vec &first1,
                    Vec &second0, Vec &second1) {
    alignas(32) std::int32_t p[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(p), at);
    if constexpr (isElement<Element, std::uint8_t>) {
      // Each pair of bytes as one 16-bit lane (see kernels_avx2.cpp).
      const __m128i first =
          _mm_setr_epi16(bytePair(data + p[0]), bytePair(data + p[1]), bytePair(data + p[2]),
                         bytePair(data + p[3]), bytePair(data + p[4]), bytePair(data + p[5]),
                         bytePair(data + p[6]), bytePair(data + p[7]));
      const __m128i second =
          _mm_setr_epi16(bytePair(data + p[0] + stride), bytePair(data + p[1] + stride),
                         bytePair(data + p[2] + stride), bytePair(data + p[3] + stride),
                         bytePair(data + p[4] + stride), bytePair(data + p[5] + stride),
                         bytePair(data + p[6] + stride), bytePair(data + p[7] + stride));
      const __m128i byteMask = _mm_set1_epi16(0xff);
      first0 = _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm_and_si128(first, byteMask)));
      first1 = _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm_srli_epi16(first, 8)));
      second0 = _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm_and_si128(second, byteMask)));
      second1 = _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm_srli_epi16(second, 8)));
      return;
    }
    const Vec firstEven = pairsOfFour(data, p[0], p[2], p[4], p[6]);
    const Vec firstOdd = pairsOfFour(data, p[1], p[3], p[5], p[7]);
    const Vec secondEven = pairsOfFour(data + stride, p[0], p[2], p[4], p[6]);
    const Vec secondOdd = pairsOfFour(data + stride, p[1], p[3], p[5], p[7]);
    first0 = _mm512_unpacklo_pd(firstEven, firstOdd);
    first1 = _mm512_unpackhi_pd(firstEven, firstOdd);
    second0 = _mm512_unpacklo_pd(secondEven, secondOdd);
    second1 = _mm512_unpackhi_pd(secondEven, secondOdd);
  }
};

}  // namespace

void sampleBilinearPointsAvx512(ImageView image, const double *x, const double *y,
                                std::int32_t count, double *samples) {
  sampleImagePoints<Avx512>(image, x, y, count, samples);
}

}  // namespace edgekit

EDGEKIT_TARGET_END
#endif
