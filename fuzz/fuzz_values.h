// What the fuzz targets share: turning fuzzer bytes into the doubles that
// matter (bit patterns, special values, values a hair either side of a
// boundary), buffers allocated to exactly their size so that AddressSanitizer
// catches a read one element past them, and a loud failure. Bit helpers are
// the tests' own (contract/bits.h).
#ifndef EDGEKIT_FUZZ_VALUES_H
#define EDGEKIT_FUZZ_VALUES_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "bits.h"

// Values that break careless comparisons, conversions and index arithmetic.
inline double specialValue(FuzzedDataProvider &input) {
  const double inf = std::numeric_limits<double>::infinity();
  static const double table[] = {
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      fromBits(0x7ff0000000000001ULL),  // signalling NaN
      fromBits(0xfff8000000000123ULL),  // negative NaN with a payload
      inf,
      -inf,
      0.0,
      -0.0,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::epsilon(),
      1.0 - std::numeric_limits<double>::epsilon() / 2,
      1.0 + std::numeric_limits<double>::epsilon(),
      0.5,
      -0.5,
      2147483647.0,
      2147483648.0,
      2147483647.5,
      -2147483648.0,
      -2147483649.0,
      4294967296.0,
      9007199254740992.0,  // 2^53: x + 1 rounds back to x
      9223372036854775808.0,
      1e300,
      -1e300,
  };
  return input.PickValueInArray(table);
}

// A double near whole number `anchor`: on it, one to three ulps either side,
// or at a fraction of the way to the next whole number.
inline double nearWholeNumber(FuzzedDataProvider &input, double anchor) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return anchor;
    case 1: {
      double value = anchor;
      for (int steps = input.ConsumeIntegralInRange(1, 3); steps > 0; --steps) {
        value = std::nextafter(value, inf);
      }
      return value;
    }
    case 2: {
      double value = anchor;
      for (int steps = input.ConsumeIntegralInRange(1, 3); steps > 0; --steps) {
        value = std::nextafter(value, -inf);
      }
      return value;
    }
    case 3:
      // Dyadic fractions: exact weights, easy ties.
      return anchor + input.ConsumeIntegralInRange(0, 15) / 16.0;
    case 4:
      return anchor + 0.5;
    default:
      // Any fraction in [0, 1), all 52 bits of it.
      return anchor + static_cast<double>(input.ConsumeIntegral<std::uint64_t>() >> 12) * 0x1p-52;
  }
}

// A coordinate for an extent of `extent` elements: mostly near the whole
// numbers from -2 to extent + 2 (the domain [1, extent], its ends and just
// outside), else a special value or any bit pattern.
inline double fuzzCoordinate(FuzzedDataProvider &input, std::int64_t extent) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return fromBits(input.ConsumeIntegral<std::uint64_t>());
    case 1:
      return specialValue(input);
    default: {
      const std::int64_t anchor = input.ConsumeIntegralInRange<std::int64_t>(-2, extent + 2);
      return nearWholeNumber(input, static_cast<double>(anchor));
    }
  }
}

// An image element or a profile value: small integers (ties and constant
// runs), halves, special values or any bit pattern.
inline double fuzzElement(FuzzedDataProvider &input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return fromBits(input.ConsumeIntegral<std::uint64_t>());
    case 1:
      return specialValue(input);
    case 2:
      return input.ConsumeIntegralInRange(-8, 8) / 2.0;
    default:
      return input.ConsumeIntegralInRange(-3, 3);
  }
}

// count doubles on the heap with nothing after them: new double[0] is a valid
// pointer to zero bytes, so even reading its first element is reported.
// `lead` unused doubles before them shift their alignment (vector paths load
// and store unaligned, or align first).
struct ExactDoubles {
  std::unique_ptr<double[]> storage;
  std::size_t count;
  std::size_t lead;
  double *data() const { return storage.get() + lead; }
  double &operator[](std::size_t k) const { return data()[k]; }
};

inline ExactDoubles exactDoubles(std::size_t count, std::size_t lead = 0) {
  return ExactDoubles{std::unique_ptr<double[]>(new double[lead + count]()), count, lead};
}

// A broken guarantee: print what was seen and abort, so that libFuzzer keeps
// the input.
[[noreturn]] inline void fuzzFailure(const char *what, double got, double expected) {
  std::fprintf(stderr, "FUZZ FAILURE: %s: got %.17g (0x%016llx), expected %.17g (0x%016llx)\n",
               what, got, static_cast<unsigned long long>(bitsOf(got)), expected,
               static_cast<unsigned long long>(bitsOf(expected)));
  std::abort();
}

#define FUZZ_REQUIRE(condition, what)                                                      \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "FUZZ FAILURE: %s (%s) at %s:%d\n", what, #condition, __FILE__, \
                   __LINE__);                                                              \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

#endif
