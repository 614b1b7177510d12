// Host arrays as plain data, for the programs that call modules through the
// test host: an input's class, flags, dimensions and values, made into a test
// host array and read back. Values are kept as doubles, already as the class
// stores them, so the reference reads what the module reads.
#ifndef EDGEKIT_CONTRACT_ARRAYS_H
#define EDGEKIT_CONTRACT_ARRAYS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "testhost.h"

namespace harness {

struct ArrayData {
  testhostClass cls = testhostDouble;
  int flags = 0;                  // testhostSparse, testhostComplex, testhostNoData
  std::vector<std::size_t> dims;  // two or more
  std::vector<double> values;     // the real part, column-major; none with testhostNoData
  std::vector<double> imaginary;  // complex doubles only
};

inline std::size_t rowCount(const ArrayData &a) { return a.dims[0]; }

// Columns as the host counts them: every dimension after the first.
inline std::size_t columnCount(const ArrayData &a) {
  std::size_t columns = 1;
  for (std::size_t k = 1; k < a.dims.size(); ++k) {
    columns *= a.dims[k];
  }
  return columns;
}

inline std::size_t elementCount(const ArrayData &a) { return rowCount(a) * columnCount(a); }

inline ArrayData doubles(std::size_t rows, std::size_t cols, const std::vector<double> &values) {
  ArrayData a;
  a.dims = {rows, cols};
  a.values = values;
  return a;
}

inline ArrayData rowOf(const std::vector<double> &values) {
  return doubles(1, values.size(), values);
}

inline ArrayData scalarOf(double value) { return doubles(1, 1, {value}); }

// Classes whose elements are numbers, and how wide their integers are.
struct NumericClass {
  testhostClass cls;
  bool isInteger;
  bool isSigned;
  int bits;
};

inline const NumericClass *numericClass(testhostClass cls) {
  static const NumericClass classes[] = {
      {testhostDouble, false, true, 64}, {testhostSingle, false, true, 32},
      {testhostLogical, true, false, 1}, {testhostInt8, true, true, 8},
      {testhostUint8, true, false, 8},   {testhostInt16, true, true, 16},
      {testhostUint16, true, false, 16}, {testhostInt32, true, true, 32},
      {testhostUint32, true, false, 32}, {testhostInt64, true, true, 64},
      {testhostUint64, true, false, 64}, {testhostChar, true, false, 16},
  };
  for (const NumericClass &numeric : classes) {
    if (numeric.cls == cls) {
      return &numeric;
    }
  }
  return nullptr;  // cell, struct, function handle
}

// value as the class holds it, read back as a double: rounded to single, or,
// as the host converts to integers, rounded to nearest, saturated, NaN as 0;
// a logical is value != 0. Classes without numbers hold 0.
inline double storedValue(testhostClass cls, double value) {
  const NumericClass *numeric = numericClass(cls);
  if (numeric == nullptr) {
    return 0.0;
  }
  if (!numeric->isInteger) {
    return cls == testhostSingle ? static_cast<double>(static_cast<float>(value)) : value;
  }
  if (cls == testhostLogical) {
    return value != 0.0 ? 1.0 : 0.0;
  }
  if (std::isnan(value)) {
    return 0.0;
  }
  // The range's ends as doubles. A 64-bit top (2^63 - 1, 2^64 - 1) has no
  // double, so the largest double below it stands for it.
  const double top = std::ldexp(1.0, numeric->isSigned ? numeric->bits - 1 : numeric->bits);
  const double lowest = numeric->isSigned ? -top : 0.0;
  const double rounded = std::round(value);
  if (rounded <= lowest) {
    return lowest;
  }
  if (rounded >= top) {
    return top - (numeric->bits == 64 ? std::ldexp(1.0, numeric->bits - 53) : 1.0);
  }
  return rounded;
}

// Writes value (already a stored value of the class) into element k.
inline void writeElement(void *data, testhostClass cls, std::size_t k, double value) {
  switch (cls) {
    case testhostDouble:
      static_cast<double *>(data)[k] = value;
      break;
    case testhostSingle:
      static_cast<float *>(data)[k] = static_cast<float>(value);
      break;
    case testhostLogical:
    case testhostUint8:
      static_cast<std::uint8_t *>(data)[k] = static_cast<std::uint8_t>(value);
      break;
    case testhostInt8:
      static_cast<std::int8_t *>(data)[k] = static_cast<std::int8_t>(value);
      break;
    case testhostInt16:
      static_cast<std::int16_t *>(data)[k] = static_cast<std::int16_t>(value);
      break;
    case testhostUint16:
    case testhostChar:
      static_cast<std::uint16_t *>(data)[k] = static_cast<std::uint16_t>(value);
      break;
    case testhostInt32:
      static_cast<std::int32_t *>(data)[k] = static_cast<std::int32_t>(value);
      break;
    case testhostUint32:
      static_cast<std::uint32_t *>(data)[k] = static_cast<std::uint32_t>(value);
      break;
    case testhostInt64:
      static_cast<std::int64_t *>(data)[k] = static_cast<std::int64_t>(value);
      break;
    case testhostUint64:
      static_cast<std::uint64_t *>(data)[k] = static_cast<std::uint64_t>(value);
      break;
    default:
      break;  // cells, structs and handles stay empty
  }
}

// The same values in another class, as that class stores them.
inline ArrayData inClass(const ArrayData &a, testhostClass cls) {
  ArrayData converted = a;
  converted.cls = cls;
  converted.imaginary.clear();
  if (cls != testhostDouble) {
    converted.flags &= ~testhostComplex;
  }
  for (double &value : converted.values) {
    value = storedValue(cls, value);
  }
  return converted;
}

// A test host array holding a's values (bit for bit for doubles).
inline mxArray *makeArray(const ArrayData &a) {
  mxArray *array =
      testhostNewArrayDims(a.cls, static_cast<int>(a.dims.size()), a.dims.data(), a.flags);
  if (a.values.empty()) {
    return array;
  }
  void *data = mxGetData(array);
  if (a.cls == testhostDouble) {
    std::memcpy(data, a.values.data(), a.values.size() * sizeof(double));
  } else {
    for (std::size_t k = 0; k < a.values.size(); ++k) {
      writeElement(data, a.cls, k, a.values[k]);
    }
  }
  if (double *imaginary = testhostImaginary(array)) {
    for (std::size_t k = 0; k < a.imaginary.size(); ++k) {
      imaginary[k] = a.imaginary[k];
    }
  }
  return array;
}

inline std::vector<mxArray *> makeArrays(const std::vector<ArrayData> &inputs) {
  std::vector<mxArray *> arrays;
  for (const ArrayData &input : inputs) {
    arrays.push_back(makeArray(input));
  }
  return arrays;
}

// The values of a double array, copied as bits.
inline std::vector<double> doubleValues(const mxArray *a) {
  const double *data = mxGetPr(a);
  const std::size_t count = mxGetNumberOfElements(a);
  std::vector<double> values(data == nullptr ? 0 : count);
  if (!values.empty()) {
    std::memcpy(values.data(), data, count * sizeof(double));
  }
  return values;
}

}  // namespace harness

#endif
