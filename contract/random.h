// The seeded random numbers the fixed cases are drawn from: the precision
// cases and the self-check's. Only exact operations (integer conversions
// below 2^53 and scaling by powers of two), so every build and every x87
// setting draws the same bits.
#ifndef EDGEKIT_CONTRACT_RANDOM_H
#define EDGEKIT_CONTRACT_RANDOM_H

#include <cmath>
#include <cstdint>

namespace precision {

// splitmix64: the same sequence on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
  // A full 53-bit mantissa in [1, 2) times 2^exponent, either sign.
  double mantissa(int minExponent, int maxExponent) {
    const double m = std::ldexp(static_cast<double>((next() >> 11) | (1ULL << 52)), -52);
    const double scaled = std::ldexp(m, minExponent + below(maxExponent - minExponent + 1));
    return (next() & 1) ? -scaled : scaled;
  }
  // A coordinate in [1, upper] with 40 fractional bits: exact for upper < 2^12.
  double coordinate(int upper) {
    const double whole = 1 + below(upper > 1 ? upper - 1 : 1);
    const double fraction = std::ldexp(static_cast<double>(next() >> 24), -40);
    const double x = whole + fraction;
    return x > upper ? upper : x;
  }
};

}  // namespace precision

#endif
