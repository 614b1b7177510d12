// Bit patterns of doubles, for tests and fuzz targets where -0.0 and NaN
// payloads count. Copies go through memcpy, never through a floating-point
// register: on x87 a signalling NaN loaded into the unit comes out quiet.
#ifndef EDGEKIT_CONTRACT_BITS_H
#define EDGEKIT_CONTRACT_BITS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// Bit-for-bit equality of count doubles.
inline bool sameBits(const double *a, const double *b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;
}

inline bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && sameBits(a.data(), b.data(), a.size());
}

// The same bits, or both NaN: for results whose NaN payload nothing promises.
inline bool sameResult(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const std::uint64_t quietBit = std::uint64_t{1} << 51;
// A signalling NaN with a payload that survives quieting.
const std::uint64_t signallingNanBits = 0x7ff4000000000123u;
const double signallingNan = fromBits(signallingNanBits);

#endif
