// The self-check's cases as data: each module's contract row gives its own
// (contracts.h), and selfcheck/generate_selfcheck writes them into
// edgekitcheck.m with the reference rule's results. Here are the case type
// and the input makers the rows share.
#ifndef EDGEKIT_CONTRACT_SELFCHECK_H
#define EDGEKIT_CONTRACT_SELFCHECK_H

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "arrays.h"
#include "random.h"

namespace harness {

// Each output's values, column-major.
using Outputs = std::vector<std::vector<double>>;
using Inputs = std::vector<ArrayData>;

struct SelfCheckCase {
  int nlhs;
  Inputs inputs;
  const char *where = "";  // where its points lie, for its description
  // The bound of each element of the first output at 64-bit x87 precision,
  // where a host may round differently; null where every host gives the
  // same bits.
  std::vector<double> (*x87Bounds)(const Inputs &inputs) = nullptr;
  // A further property of the rule's outputs that makes the case worth
  // having: what is wrong, or "" when it holds.
  std::string (*alsoHolds)(const Inputs &inputs, const Outputs &outputs) = nullptr;
};

// A module's self-check cases of one round, added to `cases`; true while it
// has cases in a later round. The generator takes round 0 of every module in
// the order of moduleContracts, then round 1, and so on, and edgekitcheck
// runs the cases in that order. Rounds let the first modules take turns at
// one random stream, `shared`, so that each case keeps its inputs; a module
// added later draws from a stream of its own, so that its cases change no
// other module's.
using SelfCheckRounds = bool (*)(int round, precision::Random &shared,
                                 std::vector<SelfCheckCase> &cases);

}  // namespace harness

// --- inputs -------------------------------------------------------------------

namespace selfcheck {

using harness::ArrayData;
using harness::doubles;
using harness::Inputs;
using harness::rowOf;
using harness::scalarOf;

inline ArrayData matrix(testhostClass cls, std::vector<std::size_t> dims,
                        std::vector<double> values) {
  ArrayData a;
  a.cls = cls;
  a.dims = std::move(dims);
  a.values = std::move(values);
  return harness::inClass(a, cls);
}

inline ArrayData sparse(ArrayData a) {
  a.flags |= testhostSparse;
  return a;
}

// An image of the class: values across the class's range (small ones for
// double and single, so that sums cancel).
inline ArrayData image(precision::Random &random, testhostClass cls, std::size_t rows,
                       std::size_t cols) {
  const harness::NumericClass *numeric = harness::numericClass(cls);
  std::vector<double> values;
  for (std::size_t k = 0; k < rows * cols; ++k) {
    if (!numeric->isInteger) {
      values.push_back(random.mantissa(-4, 4));
    } else {
      const double lowest = numeric->isSigned ? -std::ldexp(1.0, numeric->bits - 1) : 0;
      values.push_back(lowest + static_cast<double>(random.next() % (1ULL << numeric->bits)));
    }
  }
  return matrix(cls, {rows, cols}, values);
}

// An image of small whole numbers (0 and 1 for logical), whose samples at
// whole-number points every host gives alike.
inline ArrayData integerImage(precision::Random &random, testhostClass cls, std::size_t rows,
                              std::size_t cols) {
  std::vector<double> values;
  for (std::size_t k = 0; k < rows * cols; ++k) {
    values.push_back(random.below(cls == testhostLogical ? 2 : 100));
  }
  return matrix(cls, {rows, cols}, values);
}

// Where the points of a case lie, on an image of rows x cols.
enum Where {
  inside,    // the sampling domain, full-precision fractions
  border,    // within one pixel outside the domain, and on its edges
  outside,   // far beyond it, either side
  whole,     // whole numbers from 0 to the extent + 1
  specials,  // NaN and infinities among whole numbers
};

inline double coordinate(precision::Random &random, Where where, int extent) {
  switch (where) {
    case inside:
      return random.coordinate(extent);
    case border: {
      const double fraction = std::ldexp(static_cast<double>(random.next() >> 11), -53);
      const int side = random.below(4);
      return side == 0 ? fraction : side == 1 ? extent + fraction : side == 2 ? 1 : extent;
    }
    case outside: {
      const double far[] = {-1e300, -65536.5, -1, 0, 1e-300, extent + 1.0, extent + 2.5, 1e300};
      return far[random.below(8)];
    }
    case whole:
      return random.below(extent + 2);
    default: {
      const double special[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
      return random.below(3) == 0 ? special[random.below(3)] : 1 + random.below(extent);
    }
  }
}

// X and Y, rows x cols points each, for an image of imageRows x imageCols.
inline Inputs points(precision::Random &random, Where where, int imageRows, int imageCols,
                     std::size_t rows, std::size_t cols) {
  std::vector<double> x, y;
  for (std::size_t k = 0; k < rows * cols; ++k) {
    x.push_back(coordinate(random, where, imageCols));
    y.push_back(coordinate(random, where, imageRows));
  }
  return {doubles(rows, cols, x), doubles(rows, cols, y)};
}

inline Inputs join(std::initializer_list<Inputs> parts) {
  Inputs all;
  for (const Inputs &part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Position values 1000 + i, so that a pick names its position.
inline ArrayData positions(int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(1000 + i);
  }
  return rowOf(values);
}

// X, Y, P, R and I of profcost: profiles x samples whole-number points
// (exact on every host) on a small-integer image of the class.
inline Inputs profiles(precision::Random &random, Where where, testhostClass cls, int profileCount,
                       int samples) {
  const int rows = 4 + random.below(8), cols = 4 + random.below(8);
  const Inputs xy = points(random, where, rows, cols, profileCount, samples);
  const double ref = 1000 + random.below(samples);
  return join({xy, {positions(samples), scalarOf(ref), integerImage(random, cls, rows, cols)}});
}

// The same inputs with the profiles of FLAT moved onto one pixel each: the
// image is constant along them, so they have no edge.
inline Inputs withFlatProfiles(Inputs in, std::initializer_list<std::size_t> flat) {
  const std::size_t m = harness::rowCount(in[0]), n = harness::columnCount(in[0]);
  for (std::size_t q : flat) {
    for (std::size_t j = 0; j < n; ++j) {
      in[0].values[q + j * m] = 2;
      in[1].values[q + j * m] = 2;
    }
  }
  return in;
}

// Profiles of 9 samples along the rows of a 3 x 9 image, one per letter of
// KINDS: 'a' crosses a step at point 4, whose P is 1, 'b' one at point 5,
// whose P is 2^-27, and '-' a flat row. With R = 0 the cost adds 1 and then
// terms of 2^-54, each under half a unit in the last place of 1: summed in
// order they leave 1, while an order that adds some of them together first
// gives more.
inline Inputs stepProfiles(const std::string &kinds) {
  const std::size_t m = kinds.size(), n = 9;
  std::vector<double> x(m * n), y(m * n);
  for (std::size_t q = 0; q < m; ++q) {
    for (std::size_t j = 0; j < n; ++j) {
      x[q + j * m] = static_cast<double>(j + 1);
      y[q + j * m] = kinds[q] == 'a' ? 1 : kinds[q] == 'b' ? 2 : 3;
    }
  }
  const ArrayData steps = doubles(
      3, 9, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  return {doubles(m, n, x), doubles(m, n, y), rowOf({0, 0, 0, 1, std::ldexp(1.0, -27), 0, 0, 0, 0}),
          scalarOf(0), steps};
}

// --- descriptions ---------------------------------------------------------------

// Counts and numbers as text, without printf's %zu, which the Windows
// runtimes of older toolchains do not know.
inline std::string countText(std::size_t count) { return std::to_string(count); }

// NaN, Inf and -Inf as MATLAB prints them, other values in %g.
inline std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return std::isnan(value) ? "NaN" : std::isinf(value) ? (value > 0 ? "Inf" : "-Inf") : text;
}

inline std::string imageText(const ArrayData &image) {
  return "a " + countText(harness::rowCount(image)) + " x " +
         countText(harness::columnCount(image)) + " " + testhostClassName(image.cls) + " image";
}

}  // namespace selfcheck

#endif
