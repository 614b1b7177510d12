// SSE2 forms of the array kernels, two points (or values) per step: the
// baseline of every x86-64 processor. SSE2 has neither a floor nor a masked
// load, so floor is built from the truncating conversion and a skipped
// neighbour's load is sent to element 0 instead (inside the image) and its term
// masked to +0.0. The loops themselves are vector_kernels.h's.
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <emmintrin.h>

#include "vector_kernels.h"

namespace edgekit {
namespace {

struct Sse2 {
  static constexpr int lanes = 2;
  using Vec = __m128d;
  using Mask = __m128d;
  using Index = __m128i;  // the low two lanes
  static constexpr bool insideForm = false;
  static constexpr std::int32_t prefetchDistance = 0;
  static constexpr std::int64_t prefetchImageElements = 0;
  static constexpr std::int32_t everyPointDistance = 0;
  static constexpr bool streamingStores = false;

  static Vec set1(double value) { return _mm_set1_pd(value); }
  static Vec loadu(const double *from) { return _mm_loadu_pd(from); }
  static void storeu(double *to, Vec value) { _mm_storeu_pd(to, value); }
  static Vec absolute(Vec a) {
    return _mm_and_pd(a, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
  }
  // floor(x) wherever it lies in [-2^31, 2^31); elsewhere (NaN included) a
  // value of -2^31 or -2^31 - 1, which fails the domain test just as the true
  // floor would, since cols and rows are below 2^31.
  static Vec floor(Vec x) {
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
    return truncated - _mm_and_pd(_mm_cmpgt_pd(truncated, x), _mm_set1_pd(1.0));
  }
  static Index truncate(Vec a) { return _mm_cvttpd_epi32(a); }
  static Index offset(Index at, std::int32_t by) { return _mm_add_epi32(at, _mm_set1_epi32(by)); }

  template <Comparison comparison>
  static Mask compare(Vec a, Vec b) {
    if constexpr (comparison == lessThan) {
      return _mm_cmplt_pd(a, b);
    } else if constexpr (comparison == atLeast) {
      return _mm_cmpge_pd(a, b);
    } else if constexpr (comparison == atMost) {
      return _mm_cmple_pd(a, b);
    } else if constexpr (comparison == notBelow) {
      return _mm_cmpnlt_pd(a, b);
    } else {
      return _mm_cmpngt_pd(a, b);
    }
  }
  static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
  static bool allSet(Mask a) { return _mm_movemask_pd(a) == 0x3; }
  static Vec keep(Mask take, Vec value) { return _mm_and_pd(take, value); }

  // sum + term with sum as the first operand, whose NaN x86 keeps when both
  // are NaN, as the plain rule's sum = sum + term does. The two-operand SSE
  // form overwrites its first operand, so a compiler would gladly swap them.
  static Vec addPinned(Vec sum, Vec term) {
    __asm__("addpd %1, %0" : "+x"(sum) : "x"(term));
    return sum;
  }

  template <class Element>
  static Vec gather(const Element *data, Index at, Mask take) {
    const __m128i packedTake = _mm_shuffle_epi32(_mm_castpd_si128(take), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i safe = _mm_and_si128(at, packedTake);
    return twoElements(data, _mm_cvtsi128_si32(safe),
                       _mm_cvtsi128_si32(_mm_shuffle_epi32(safe, _MM_SHUFFLE(1, 1, 1, 1))));
  }

  // MAXPD and MINPD give their second operand when either is NaN, which is
  // exactly "v < 1 ? 1 : v" and "b < v ? b : v".
  static Vec clamp(Vec value, Vec one, Vec upperBound) {
    return _mm_min_pd(upperBound, _mm_max_pd(one, value));
  }
};

}  // namespace

void sampleBilinearPointsSse2(ImageView image, const double *x, const double *y, std::int32_t count,
                              double *samples) {
  sampleImagePoints<Sse2>(image, x, y, count, samples);
}

void clampCoordinateArraysSse2(MatrixView x, const double *y, double upperX, double upperY,
                               double *clampedX, double *clampedY) {
  clampArrays<Sse2>(x, y, upperX, upperY, clampedX, clampedY);
}

}  // namespace edgekit
#endif
