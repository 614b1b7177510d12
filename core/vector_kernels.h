// The array kernels on several lanes at once, written once for every
// instruction set: templates over a small traits type that each
// kernels_<isa>.cpp defines and instantiates for its own instruction set.
//
// The traits type Isa gives
//   lanes, Vec (lanes doubles, with the compiler's + - * on vectors), Mask
//   (one flag a lane), Index (lanes int32);
//   set1, loadu, storeu, absolute, floor (exact floor wherever
//   a lane can pass the domain test), truncate (to Index), offset (Index + n);
//   compare<Comparison>, the comparisons of the plain rule;
//   both (mask and), allSet, keep (the lane where the mask is set, +0.0
//   elsewhere), addPinned (sum + term with the sum as the first operand);
//   gather(data, at, take): the elements at storage positions at, converted
//   to double, in the lanes that take them (others read nothing outside the
//   image and are masked by the caller);
//   insideForm, and when set pairs(data, at, rows, v00, v01, v10, v11): all
//   four neighbours of lanes whose points lie inside;
//   prefetchDistance and prefetchImageElements (one point's columns per step,
//   that many points ahead, for images up to that many elements and points
//   that jump about, pointsJump; 0: none);
//   everyPointDistance (0: none) and everyPointWalkDistance with within (an
//   Index clamped into [0, last]) and storeIndex: every point's columns, that
//   many points ahead (the first for points that jump about, the second for
//   points that walk), for images and points whose lines exceed
//   everyPointPrefetchBytes(), and with jumpEveryPointPastL2 for points
//   that jump about an image past the L2 (l2CacheBytes); positionsInMemory:
//   the positions of double images read back from memory (keepInMemory);
//   and, for the clamp kernels (clampArrays, which a traits type without
//   them never instantiates, as Avx512 does not): clamp on lanes, and
//   streamingStores / stream / fence for the clamp pass.
//
// sampleBilinear's rule, lane by lane: every comparison is the plain one (the
// same ordered or unordered predicate), the weights and terms are the same
// operations in the same order, and a term the rule skips is replaced by +0.0.
// Adding +0.0 leaves the sum's bits alone because the sum starts at +0.0 and
// so is never -0.0 (x + y is -0.0 only when both are), and a NaN sum stays the
// same NaN. A skipped neighbour's value never reaches the sum; where loading
// it is cheaper than a branch, the load reads an element inside the image
// (never one outside) and the mask drops it.
//
// Everything here has internal linkage: each instruction-set file compiles its
// own copy for its own instruction set. A shared copy (inline functions and
// templates are merged across files by the linker) could come from the widest
// file and then run on a processor without that instruction set.
#ifndef EDGEKIT_CORE_VECTOR_KERNELS_H
#define EDGEKIT_CORE_VECTOR_KERNELS_H

#include <emmintrin.h>

#include <cstdint>

#include "kernel_paths.h"
#include "kernels.h"

namespace edgekit {
namespace {

// Whether Element is Type (the macOS build has no standard library headers
// beyond the few in host/macos/include).
template <class Element, class Type>
constexpr bool isElement = false;
template <class Type>
constexpr bool isElement<Type, Type> = true;

// The comparisons of the plain rule, lane by lane: a < b, a >= b and a <= b
// (ordered: false where a lane holds NaN), !(a < b) and !(a > b) (unordered:
// true there).
enum Comparison { lessThan, atLeast, atMost, notBelow, notAbove };

#if defined(_CMP_LT_OQ)
// The VCMPPD predicate of each comparison, where the file has the AVX header.
constexpr int avxPredicate(Comparison comparison) {
  return comparison == lessThan   ? _CMP_LT_OQ
         : comparison == atLeast  ? _CMP_GE_OQ
         : comparison == atMost   ? _CMP_LE_OQ
         : comparison == notBelow ? _CMP_NLT_UQ
                                  : _CMP_NGT_UQ;
}
#endif

template <Comparison comparison, class Isa>
inline typename Isa::Mask test(typename Isa::Vec a, typename Isa::Vec b) {
  return Isa::template compare<comparison>(a, b);
}

// The image's strides, in elements, as lanes and as integers.
template <class Isa>
struct SamplingConstants {
  typename Isa::Vec zero, one, cols, rows, colsLessOne, rowsLessOne, rowStride, columnStride;
  std::int32_t rowStrideCount, columnStrideCount;
};

// Two elements at storage positions first and second, as doubles.
template <class Element>
inline __m128d twoElements(const Element *data, std::int32_t first, std::int32_t second) {
  if constexpr (isElement<Element, double>) {
    return _mm_loadh_pd(_mm_load_sd(data + first), data + second);
  } else {
    return _mm_set_pd(static_cast<double>(data[second]), static_cast<double>(data[first]));
  }
}

// The elements at storage positions at and at + 1 (rows fy and fy + 1 of one
// column), as doubles.
template <class Element>
inline __m128d pairAt(const Element *data, std::int32_t at) {
  if constexpr (isElement<Element, double>) {
    return _mm_loadu_pd(data + at);
  } else if constexpr (isElement<Element, float>) {
    return _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(data + at))));
  } else {
    return _mm_set_pd(static_cast<double>(data[at + 1]), static_cast<double>(data[at]));
  }
}

// The bytes at p and p + 1 as one little-endian 16-bit value (x86 order).
inline short bytePair(const std::uint8_t *p) {
  std::uint16_t pair;
  __builtin_memcpy(&pair, p, sizeof pair);
  return static_cast<short>(pair);
}

// sum + t00 + t01 + t10 + t11 from +0.0, in that order.
template <class Isa>
inline typename Isa::Vec sumInOrder(typename Isa::Vec zero, typename Isa::Vec t00,
                                    typename Isa::Vec t01, typename Isa::Vec t10,
                                    typename Isa::Vec t11) {
  typename Isa::Vec sum = zero + t00;
  sum = Isa::addPinned(sum, t01);
  sum = Isa::addPinned(sum, t10);
  return Isa::addPinned(sum, t11);
}

// How an image's elements lie: with a row stride of 1 (column-major, or a
// column-major view into a larger image) rows fy and fy + 1 of a column are
// neighbours in memory, with a column stride of 1 (row-major) columns fx and
// fx + 1 of a row are; either way the inside form loads them in pairs.
enum Layout { unitRowStride, unitColumnStride, anyStrides };

// (fy - 1) * rowStride + (fx - 1) * columnStride, the storage position of
// (fx, fy): exact in double wherever a lane takes a term, since there fx and
// fy are whole numbers within the image and the position is below 2^31.
template <class Isa, Layout layout>
inline typename Isa::Index storagePositions(const SamplingConstants<Isa> &c, typename Isa::Vec fx,
                                            typename Isa::Vec fy) {
  if constexpr (layout == unitRowStride) {
    return Isa::truncate((fy - c.one) + (fx - c.one) * c.columnStride);
  } else if constexpr (layout == unitColumnStride) {
    return Isa::truncate((fy - c.one) * c.rowStride + (fx - c.one));
  } else {
    return Isa::truncate((fy - c.one) * c.rowStride + (fx - c.one) * c.columnStride);
  }
}

// Any points: the rule with every test of sampleBilinear as a lane mask.
template <class Isa, Layout layout, class Element>
inline typename Isa::Vec sampleAnywhere(const Element *data, const SamplingConstants<Isa> &c,
                                        typename Isa::Vec x, typename Isa::Vec y,
                                        typename Isa::Vec fx, typename Isa::Vec fy) {
  using Mask = typename Isa::Mask;
  using Vec = typename Isa::Vec;
  // fx >= 0 && fx <= cols && fy >= 0 && fy <= rows.
  const Mask inDomain =
      Isa::both(Isa::both(test<atLeast, Isa>(fx, c.zero), test<atMost, Isa>(fx, c.cols)),
                Isa::both(test<atLeast, Isa>(fy, c.zero), test<atMost, Isa>(fy, c.rows)));

  const Vec k1 = fx + c.one;
  const Vec l1 = fy + c.one;
  const Vec a0 = Isa::absolute(x - fx);
  const Vec a1 = Isa::absolute(x - k1);
  const Vec b0 = Isa::absolute(y - fy);
  const Vec b1 = Isa::absolute(y - l1);

  // Taken when !( !(a < 1) || k < 1 || k > cols ), that is a < 1 (ordered),
  // not k < 1 and not k > cols (unordered negations).
  const Mask column0 = Isa::both(inDomain, Isa::both(test<lessThan, Isa>(a0, c.one),
                                                     Isa::both(test<notBelow, Isa>(fx, c.one),
                                                               test<notAbove, Isa>(fx, c.cols))));
  const Mask column1 = Isa::both(inDomain, Isa::both(test<lessThan, Isa>(a1, c.one),
                                                     Isa::both(test<notBelow, Isa>(k1, c.one),
                                                               test<notAbove, Isa>(k1, c.cols))));
  const Mask row0 =
      Isa::both(test<lessThan, Isa>(b0, c.one),
                Isa::both(test<notBelow, Isa>(fy, c.one), test<notAbove, Isa>(fy, c.rows)));
  const Mask row1 =
      Isa::both(test<lessThan, Isa>(b1, c.one),
                Isa::both(test<notBelow, Isa>(l1, c.one), test<notAbove, Isa>(l1, c.rows)));
  const Mask take00 = Isa::both(column0, row0);
  const Mask take01 = Isa::both(column0, row1);
  const Mask take10 = Isa::both(column1, row0);
  const Mask take11 = Isa::both(column1, row1);

  const std::int32_t nextRow = layout == unitRowStride ? 1 : c.rowStrideCount;
  const std::int32_t nextColumn = layout == unitColumnStride ? 1 : c.columnStrideCount;
  const typename Isa::Index at00 = storagePositions<Isa, layout>(c, fx, fy);
  const typename Isa::Index at01 = Isa::offset(at00, nextRow);
  const typename Isa::Index at10 = Isa::offset(at00, nextColumn);
  const typename Isa::Index at11 = Isa::offset(at10, nextRow);
  const Vec v00 = Isa::gather(data, at00, take00);
  const Vec v01 = Isa::gather(data, at01, take01);
  const Vec v10 = Isa::gather(data, at10, take10);
  const Vec v11 = Isa::gather(data, at11, take11);

  const Vec ua0 = c.one - a0;
  const Vec ua1 = c.one - a1;
  const Vec ub0 = c.one - b0;
  const Vec ub1 = c.one - b1;
  return sumInOrder<Isa>(c.zero, Isa::keep(take00, (ua0 * ub0) * v00),
                         Isa::keep(take01, (ua0 * ub1) * v01), Isa::keep(take10, (ua1 * ub0) * v10),
                         Isa::keep(take11, (ua1 * ub1) * v11));
}

// Points whose floors satisfy 1 <= fx <= cols - 1 and 1 <= fy <= rows - 1: all
// four neighbours lie in the image, so two neighbours come in one load: both
// rows of a column where the row stride is 1, both columns of a row where the
// column stride is 1 (Isa::pairs loads the elements at and at + 1, then
// those at + stride and at + stride + 1).
// There x >= 1, so x's fraction a0 = x - fx and 1 - a0 lie on multiples of
// x's spacing in [0, 1], every one of them a double: both differences are
// exact. So a1 = 1 - a0 has the bits of the plain fabs(x - (fx + 1)), and the
// weights 1 - a0 and 1 - a1 are a1 and a0 to the bit (a zero difference, x
// whole, is the same zero either way); likewise along y. The column and row
// tests that are true reduce away, and only a whole x or y still drops its
// second column or row (a1 or b1 equal to 1).
template <class Isa, Layout layout, class Element>
inline typename Isa::Vec sampleInside(const Element *data, const SamplingConstants<Isa> &c,
                                      typename Isa::Vec x, typename Isa::Vec y,
                                      typename Isa::Vec fx, typename Isa::Vec fy) {
  using Vec = typename Isa::Vec;
  const Vec a0 = x - fx;
  const Vec a1 = c.one - a0;
  const Vec b0 = y - fy;
  const Vec b1 = c.one - b0;
  const typename Isa::Mask column1 = test<lessThan, Isa>(a1, c.one);
  const typename Isa::Mask row1 = test<lessThan, Isa>(b1, c.one);

  Vec v00, v01, v10, v11;
  if constexpr (layout == unitRowStride) {
    Isa::pairs(data, storagePositions<Isa, layout>(c, fx, fy), c.columnStrideCount, v00, v01, v10,
               v11);
  } else {
    Isa::pairs(data, storagePositions<Isa, layout>(c, fx, fy), c.rowStrideCount, v00, v10, v01,
               v11);
  }

  // The weights (1 - a0) * (1 - b0) and so on, as a1 * b1 and so on.
  return sumInOrder<Isa>(c.zero, (a1 * b1) * v00, Isa::keep(row1, (a1 * b0) * v01),
                         Isa::keep(column1, (a0 * b1) * v10),
                         Isa::keep(Isa::both(column1, row1), (a0 * b0) * v11));
}

template <class Isa, Layout layout, class Element>
inline typename Isa::Vec sampleLanes(const Element *data, const SamplingConstants<Isa> &c,
                                     typename Isa::Vec x, typename Isa::Vec y) {
  const typename Isa::Vec fx = Isa::floor(x);
  const typename Isa::Vec fy = Isa::floor(y);
  if constexpr (Isa::insideForm && layout != anyStrides) {
    // Ordered tests: a NaN lane is not inside.
    const typename Isa::Mask inside =
        Isa::both(Isa::both(test<atLeast, Isa>(fx, c.one), test<atMost, Isa>(fx, c.colsLessOne)),
                  Isa::both(test<atLeast, Isa>(fy, c.one), test<atMost, Isa>(fy, c.rowsLessOne)));
    if (Isa::allSet(inside)) {
      return sampleInside<Isa, layout>(data, c, x, y, fx, fy);
    }
  }
  return sampleAnywhere<Isa, layout>(data, c, x, y, fx, fy);
}

// The prefetches of the AVX2 and AVX-512 paths, measured on both. Points that
// jump about an image of up to 32 MiB (about the last-level cache): one
// point's columns per step, 2048 points ahead (random points on 1024² at 0.91
// to 1.01 of the time without). Images larger than the cache, with points
// enough to outgrow it too: every point's columns, 32 points ahead where the
// points jump about, 64 where they walk; there each point waits on memory and
// on a page walk (random points at about 0.7 of the time without, the grid at
// 0.4 to 0.75; docs/performance.md).
// The L2 cache of the AMD machine the prefetches were measured on, per core.
constexpr std::int64_t l2CacheBytes = std::int64_t{1} << 20;

struct MeasuredPrefetches {
  static constexpr std::int32_t prefetchDistance = 2048;
  static constexpr std::int64_t prefetchImageElements = std::int64_t{1} << 22;
  static constexpr std::int32_t everyPointDistance = 32;
  static constexpr std::int32_t everyPointWalkDistance = 64;
};

// Leaves values just stored in memory there, to be read back one load each:
// GCC would otherwise take each lane out of its vector with VPEXTRD, two
// micro-ops where a load is one. Where each point waits on memory, fewer
// micro-ops a point keep more points' misses in flight.
template <class Values>
inline void keepInMemory(Values &values) {
  __asm__("" : "+m"(values));
}

inline std::int64_t positionInside(std::int64_t at, std::int64_t last) {
  return at < 0 ? 0 : at > last ? last : at;
}

// Prefetches the lines of rows fy and fy + 1 in columns fx and fx + 1 of the
// point (x, y), each position clamped into the image (a prefetch never faults,
// but nothing outside the image is named either). Needs a non-empty image.
template <class Element>
inline void prefetchColumnsOf(const Element *data, std::int32_t rows, std::int32_t cols, double x,
                              double y) {
  const std::int64_t last = static_cast<std::int64_t>(rows) * cols - 1;
  // Truncation in the vector unit: NaN and huge values give INT32_MIN, which
  // the clamp handles like any other position outside.
  const std::int64_t column = static_cast<std::int64_t>(_mm_cvttsd_si32(_mm_set_sd(x))) - 1;
  const std::int64_t row = static_cast<std::int64_t>(_mm_cvttsd_si32(_mm_set_sd(y))) - 1;
  const std::int64_t first = row + column * rows;
  const std::int64_t second = first + rows;
  _mm_prefetch(reinterpret_cast<const char *>(data + positionInside(first, last)), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char *>(data + positionInside(second, last)), _MM_HINT_T0);
}

// Prefetches the lines of rows fy and fy + 1 in columns fx and fx + 1 of each
// of the lanes points at x, y: positions from the vector unit, clamped into
// the image (a NaN or huge coordinate truncates to INT32_MIN, clamped to 0).
// For column-major images.
template <class Isa, class Element>
inline void prefetchLanes(const Element *data, const SamplingConstants<Isa> &c, std::int32_t lastAt,
                          const double *x, const double *y) {
  const typename Isa::Index first =
      storagePositions<Isa, unitRowStride>(c, Isa::floor(Isa::loadu(x)), Isa::floor(Isa::loadu(y)));
  alignas(64) std::int32_t at[2 * Isa::lanes];
  Isa::storeIndex(at, Isa::within(first, lastAt));
  Isa::storeIndex(at + Isa::lanes, Isa::within(Isa::offset(first, c.columnStrideCount), lastAt));
  if constexpr (Isa::positionsInMemory && isElement<Element, double>) {
    keepInMemory(at);
  }
  for (const std::int32_t position : at) {
    _mm_prefetch(reinterpret_cast<const char *>(data + position), _MM_HINT_T0);
  }
}

// Whether the points jump about the image: most of 16 consecutive pairs,
// taken across the arrays, lie more than 4 pixels apart along x or y (a NaN
// counts as a jump). Points that walk in small steps, as a grid or a profile
// does, find their lines in the cache or in the processor's own prefetch, and
// a prefetch far ahead only costs them (it took a grid on an image inside the
// cache from 0.75 to 1.31 ns per point). Fewer than 32 points walk.
inline bool pointsJump(const double *x, const double *y, std::int32_t count) {
  constexpr std::int32_t probes = 16;
  if (count < 2 * probes) {
    return false;
  }
  const std::int32_t spacing = count / probes;
  std::int32_t jumps = 0;
  for (std::int32_t probe = 0; probe < probes; ++probe) {
    const std::int32_t k = probe * spacing;
    const double dx = x[k + 1] - x[k];
    const double dy = y[k + 1] - y[k];
    jumps += !(dx >= -4.0 && dx <= 4.0 && dy >= -4.0 && dy <= 4.0);
  }
  return 2 * jumps > probes;
}

// samples[k] = sampleBilinear(image, x[k], y[k]) for every k < count, lanes
// points per step. Steps start where the samples are aligned to a whole
// vector, so that no store straddles two cache lines (nor, when the
// coordinates share that alignment, as arrays from one allocator usually do,
// any load); the points before and the last few go through the plain rule.
template <class Isa, class Element, Layout layout>
void samplePointsStrided(ImageView image, const double *x, const double *y, std::int32_t count,
                         double *samples) {
  const std::int32_t rows = image.rows;
  const std::int32_t cols = image.cols;
  const Element *data = static_cast<const Element *>(image.data);
  // An empty image has no neighbour for any point (and no element 0).
  if (rows <= 0 || cols <= 0) {
    samplePointsPlain(data, image, x, y, count, samples);
    return;
  }
  const SamplingConstants<Isa> c = {Isa::set1(0.0),
                                    Isa::set1(1.0),
                                    Isa::set1(cols),
                                    Isa::set1(rows),
                                    Isa::set1(cols - 1.0),
                                    Isa::set1(rows - 1.0),
                                    Isa::set1(image.rowStride),
                                    Isa::set1(image.columnStride),
                                    image.rowStride,
                                    image.columnStride};
  constexpr std::uintptr_t vectorBytes = Isa::lanes * sizeof(double);
  const std::int32_t misaligned = static_cast<std::int32_t>(
      reinterpret_cast<std::uintptr_t>(samples) % vectorBytes / sizeof(double));
  std::int32_t k = misaligned == 0 ? 0 : Isa::lanes - misaligned;
  k = k < count ? k : count;
  if (k > 0) {
    samplePointsPlain(data, image, x, y, k, samples);
  }
  const std::int64_t elements = static_cast<std::int64_t>(rows) * cols;
  // The prefetches name positions of a column-major image alone.
  const bool columnMajor = layout == unitRowStride && image.columnStride == rows;
  if constexpr (Isa::everyPointDistance > 0) {
    // Only where both the image and the lines the points can touch (two
    // lines a point, one per column) outgrow the last-level cache: fewer
    // points find their lines in the cache on a repeated call, and the
    // prefetch then only adds work. Points that jump about take it from an
    // image past the L2 on where the traits say so (jumpEveryPointPastL2),
    // with lines enough to outgrow the L2 twice. A loop of its own, so that the
    // others run the loop below unchanged; it stops where the points that far
    // ahead run out, and those last ones have been prefetched already.
    const std::int64_t cacheBytes = everyPointPrefetchBytes();
    const std::int64_t imageBytes = elements * static_cast<std::int64_t>(sizeof(Element));
    const std::int64_t lineBytes = std::int64_t{count} * 128;
    const bool pastCache = imageBytes > cacheBytes && lineBytes > cacheBytes;
    const bool mayJumpPastL2 =
        Isa::jumpEveryPointPastL2 && imageBytes > l2CacheBytes && lineBytes > 2 * l2CacheBytes;
    if (columnMajor && (pastCache || mayJumpPastL2)) {
      const bool jump = pointsJump(x, y, count);
      // Points that walk (a grid) gain from looking farther ahead; points
      // that jump lose from it on AVX-512 (1.06 of the time at 64).
      const std::int32_t ahead = jump ? Isa::everyPointDistance : Isa::everyPointWalkDistance;
      const std::int32_t lastAt =
          elements - 1 > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(elements - 1);
      if (pastCache || jump) {
        for (; count - k - Isa::lanes >= ahead; k += Isa::lanes) {
          prefetchLanes(data, c, lastAt, x + k + ahead, y + k + ahead);
          Isa::storeu(samples + k,
                      sampleLanes<Isa, layout>(data, c, Isa::loadu(x + k), Isa::loadu(y + k)));
        }
      }
    }
  }
  // An image within the L2 cache gains nothing from it: a uint8 image of
  // 1024² took 1.04 of the time.
  const bool prefetchFar = Isa::prefetchDistance > 0 && columnMajor &&
                           elements <= Isa::prefetchImageElements &&
                           elements * static_cast<std::int64_t>(sizeof(Element)) > l2CacheBytes &&
                           count - k > Isa::prefetchDistance && pointsJump(x, y, count);
  // Counts left rather than k + lanes, which overflows when count is near
  // 2^31; k never passes count.
  for (; count - k >= Isa::lanes; k += Isa::lanes) {
    if (prefetchFar && count - k > Isa::prefetchDistance) {
      prefetchColumnsOf(data, rows, cols, x[k + Isa::prefetchDistance],
                        y[k + Isa::prefetchDistance]);
    }
    Isa::storeu(samples + k,
                sampleLanes<Isa, layout>(data, c, Isa::loadu(x + k), Isa::loadu(y + k)));
  }
  if (k < count) {
    samplePointsPlain(data, image, x + k, y + k, count - k, samples + k);
  }
}

// One algorithm for every layout: the strides only decide which neighbours
// come in one load.
template <class Isa, class Element>
void samplePoints(ImageView image, const double *x, const double *y, std::int32_t count,
                  double *samples) {
  if (image.rowStride == 1) {
    samplePointsStrided<Isa, Element, unitRowStride>(image, x, y, count, samples);
  } else if (image.columnStride == 1) {
    samplePointsStrided<Isa, Element, unitColumnStride>(image, x, y, count, samples);
  } else {
    samplePointsStrided<Isa, Element, anyStrides>(image, x, y, count, samples);
  }
}

// The classes images mostly come in, sampled on the lanes.
template <class Element>
constexpr bool onLanes = false;
template <>
constexpr bool onLanes<double> = true;
template <>
constexpr bool onLanes<float> = true;
template <>
constexpr bool onLanes<std::uint8_t> = true;

// sampleBilinearPoints: images of the onLanes classes on the lanes, the other
// classes on the plain rule; the class is dispatched on once, here.
template <class Isa>
void sampleImagePoints(ImageView image, const double *x, const double *y, std::int32_t count,
                       double *samples) {
  withElementType(image.elements, [&](auto zero) {
    using Element = decltype(zero);
    if constexpr (onLanes<Element>) {
      samplePoints<Isa, Element>(image, x, y, count, samples);
    } else {
      samplePointsPlain(static_cast<const Element *>(image.data), image, x, y, count, samples);
    }
  });
}

// Arrays of at least this many doubles are written with streaming stores,
// where the instruction set has them: they outgrow the caches, and a
// streaming store skips reading each output line before it is overwritten, a
// third of the traffic.
constexpr std::int32_t streamingStoreCount = 1 << 18;

template <class Isa>
void clampPass(const double *values, double upperBound, std::int32_t count, double *clamped) {
  const typename Isa::Vec one = Isa::set1(1.0);
  const typename Isa::Vec upper = Isa::set1(upperBound);
  // As in samplePoints, the loops test the count left, k never past count.
  std::int32_t k = 0;
  if constexpr (Isa::streamingStores) {
    if (count >= streamingStoreCount) {
      // Streaming stores want addresses aligned to a whole vector.
      constexpr std::uintptr_t vectorBytes = Isa::lanes * sizeof(double);
      for (; k < count && reinterpret_cast<std::uintptr_t>(clamped + k) % vectorBytes != 0; ++k) {
        clamped[k] = clampCoordinate(values[k], upperBound);
      }
      for (; count - k >= Isa::lanes; k += Isa::lanes) {
        Isa::stream(clamped + k, Isa::clamp(Isa::loadu(values + k), one, upper));
      }
      Isa::fence();
    }
  }
  for (; count - k >= Isa::lanes; k += Isa::lanes) {
    Isa::storeu(clamped + k, Isa::clamp(Isa::loadu(values + k), one, upper));
  }
  for (; k < count; ++k) {
    clamped[k] = clampCoordinate(values[k], upperBound);
  }
}

// clampCoordinateArrays on lanes values per step.
template <class Isa>
void clampArrays(MatrixView x, const double *y, double upperX, double upperY, double *clampedX,
                 double *clampedY) {
  if (x.rows <= 0 || x.cols <= 0) {
    return;
  }
  const std::int32_t count = x.rows * x.cols;
  clampPass<Isa>(x.data, upperX, count, clampedX);
  if (clampedY != nullptr) {
    clampPass<Isa>(y, upperY, count, clampedY);
  }
}

}  // namespace
}  // namespace edgekit

#endif
