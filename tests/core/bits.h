// Bit patterns of doubles, for tests where -0.0 and NaN payloads count.
#ifndef EDGEKIT_TESTS_BITS_H
#define EDGEKIT_TESTS_BITS_H

#include <cstdint>
#include <cstring>
#include <limits>

inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const std::uint64_t quietBit = std::uint64_t{1} << 51;
// A signalling NaN with a payload that survives quieting.
const double signallingNan = fromBits(0x7ff0000000000123u);

#endif
