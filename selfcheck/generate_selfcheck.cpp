// Writes edgekitcheck.m, the self-check a user runs on their own host: the
// template with the cases' calls and this build's results filled in as bits.
// Every case is called here through the module files, loaded into the test
// host as the host loads them, so the expected results are these modules'.
//
// Usage: generate_selfcheck <module-dir> <suffix> <template> <version> <out-file>
//
// The template's line @CASES@ becomes one statement per case; @MODULES@ the
// module names, @VERSION@ the version and @SAMPLE_BOUND@ the units of the
// x87 bound of a sample. A case that raises must raise the
// first reason the contract table gives for its call, and a case the table
// finds valid must not raise: the cases are what they claim to be.
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arrays.h"
#include "modules.h"
#include "precision_cases.h"
#include "reference.h"
#include "testhost.h"

namespace {

using harness::ArrayData;
using harness::doubles;
using harness::rowOf;
using harness::scalarOf;
using Inputs = std::vector<ArrayData>;

// How a host may differ from this build in a case's first output.
enum Check {
  exact,        // every host gives these bits
  sampleBound,  // at 64-bit x87 precision each sample may round differently
};

struct Case {
  const char *module;
  int nlhs;
  Check check;
  Inputs inputs;
  const char *where = "";        // where its points lie, for its description
  bool sumOrderMatters = false;  // profcost: any other order of the cost's sum gives other bits
};

// --- inputs ---------------------------------------------------------------------

ArrayData matrix(testhostClass cls, std::vector<std::size_t> dims, std::vector<double> values) {
  ArrayData a;
  a.cls = cls;
  a.dims = std::move(dims);
  a.values = std::move(values);
  return harness::inClass(a, cls);
}

ArrayData sparse(ArrayData a) {
  a.flags |= testhostSparse;
  return a;
}

// An image of the class: values across the class's range (small ones for
// double and single, so that sums cancel).
ArrayData image(precision::Random &random, testhostClass cls, std::size_t rows, std::size_t cols) {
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
ArrayData integerImage(precision::Random &random, testhostClass cls, std::size_t rows,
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

double coordinate(precision::Random &random, Where where, int extent) {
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
Inputs points(precision::Random &random, Where where, int imageRows, int imageCols,
              std::size_t rows, std::size_t cols) {
  std::vector<double> x, y;
  for (std::size_t k = 0; k < rows * cols; ++k) {
    x.push_back(coordinate(random, where, imageCols));
    y.push_back(coordinate(random, where, imageRows));
  }
  return {doubles(rows, cols, x), doubles(rows, cols, y)};
}

Inputs join(std::initializer_list<Inputs> parts) {
  Inputs all;
  for (const Inputs &part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Position values 1000 + i, so that a pick names its position.
ArrayData positions(int count) { return harness::rowOf(precision::positionValues(count).values); }

// X, Y, P, R and I of profcost: profiles x samples whole-number points
// (exact on every host) on a small-integer image of the class.
Inputs profiles(precision::Random &random, Where where, testhostClass cls, int profileCount,
                int samples) {
  const int rows = 4 + random.below(8), cols = 4 + random.below(8);
  const Inputs xy = points(random, where, rows, cols, profileCount, samples);
  const double ref = 1000 + random.below(samples);
  return join({xy, {positions(samples), scalarOf(ref), integerImage(random, cls, rows, cols)}});
}

// The same inputs with the profiles of FLAT moved onto one pixel each: the
// image is constant along them, so they have no edge.
Inputs withFlatProfiles(Inputs in, std::initializer_list<std::size_t> flat) {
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
Inputs stepProfiles(const std::string &kinds) {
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

// --- the cases ------------------------------------------------------------------

// The cases, in the order edgekitcheck runs them. A new case is one line.
std::vector<Case> selfCheckCases() {
  precision::Random r{20261218};
  std::vector<Case> t;
  for (testhostClass cls : harness::imageClasses) {
    // bisample on every image class: inside, at the border, far outside, on
    // whole numbers and among NaN and infinities; one image shape per case.
    t.push_back({"bisample", 1, sampleBound,
                 join({points(r, inside, 5, 7, 1, 40), {image(r, cls, 5, 7)}}),
                 "points inside it"});
    t.push_back({"bisample", 1, sampleBound,
                 join({points(r, inside, 1, 9, 4, 6), {image(r, cls, 1, 9)}}), "points inside it"});
    t.push_back({"bisample", 1, sampleBound,
                 join({points(r, inside, 9, 1, 6, 4), {image(r, cls, 9, 1)}}), "points inside it"});
    t.push_back({"bisample", 1, sampleBound,
                 join({points(r, border, 4, 3, 30, 1), {image(r, cls, 4, 3)}}),
                 "points at its border"});
    t.push_back({"bisample", 1, exact,
                 join({points(r, outside, 3, 3, 2, 10), {image(r, cls, 3, 3)}}),
                 "points far outside"});
    t.push_back({"bisample", 1, exact, join({points(r, whole, 6, 2, 5, 5), {image(r, cls, 6, 2)}}),
                 "whole-number points"});
    t.push_back({"bisample", 1, exact,
                 join({points(r, specials, 2, 6, 3, 7), {image(r, cls, 2, 6)}}),
                 "NaN and infinite points"});
    t.push_back({"bisample", 1, exact, join({points(r, whole, 1, 1, 1, 5), {image(r, cls, 1, 1)}}),
                 "whole-number points"});
    // profcost on every image class, with one and two outputs.
    t.push_back({"profcost", 1, exact, profiles(r, whole, cls, 1, 9), "whole-number points"});
    t.push_back({"profcost", 2, exact, profiles(r, whole, cls, 3, 15), "whole-number points"});
    t.push_back(
        {"profcost", 2, exact, profiles(r, specials, cls, 2, 11), "NaN and infinite points"});
  }
  // profcost on whole contours, more profiles than one block of 8, with the
  // pick positions.
  t.push_back(
      {"profcost", 3, exact, profiles(r, whole, testhostDouble, 9, 13), "whole-number points"});
  t.push_back(
      {"profcost", 3, exact, profiles(r, whole, testhostUint8, 48, 41), "whole-number points"});
  for (int c = 0; c < 12; ++c) {
    // bisample on larger random images, points in any shape.
    const int rows = 1 + r.below(20), cols = 1 + r.below(20);
    t.push_back(
        {"bisample", 1, sampleBound,
         join({points(r, inside, rows, cols, 7, 9), {image(r, testhostDouble, rows, cols)}}),
         "points inside it"});
    t.push_back(
        {"bisample", 1, sampleBound,
         join({points(r, border, rows, cols, 9, 7), {image(r, testhostDouble, rows, cols)}}),
         "points at its border"});
  }
  // bisample: empty points, a NaN and infinite image, values near the largest
  // double (no subnormal ones: the x87 unit keeps those in its wider exponent
  // range at either precision) and signed zeros.
  t.push_back(
      {"bisample", 1, exact, {doubles(0, 0, {}), doubles(0, 0, {}), doubles(2, 2, {1, 2, 3, 4})}});
  t.push_back(
      {"bisample", 1, exact, {doubles(1, 0, {}), doubles(1, 0, {}), doubles(2, 2, {1, 2, 3, 4})}});
  t.push_back({"bisample", 1, exact, {doubles(0, 3, {}), doubles(0, 3, {}), doubles(0, 0, {})}});
  t.push_back({"bisample",
               1,
               exact,
               {rowOf({1, 2, 1.5, 2, 1}), rowOf({1, 1, 1, 2, 2}),
                doubles(2, 2, {std::nan(""), HUGE_VAL, -HUGE_VAL, 4})}});
  t.push_back(
      {"bisample",
       1,
       sampleBound,
       {rowOf({1.5, 1.25, 2, 3}), rowOf({1.5, 1, 1.75, 3}),
        doubles(3, 3,
                {1.7e308, 1e308, 1.7e308, -1e308, 1.7e308, 1.7e308, 1e308, 1e308, -1.7e308})}});
  t.push_back({"bisample",
               1,
               exact,
               {rowOf({1, 2, 3}), rowOf({1, 1, 1}), doubles(1, 3, {-0.0, 0.0, -0.0})}});
  // limitxy: NaN, infinities, signed zeros and bounds below 1, NaN and
  // infinite; one and two outputs.
  const double bounds[] = {37.25, 0.5, HUGE_VAL, 1.0, std::nan(""), 0.0, -HUGE_VAL, 1e300};
  for (int c = 0; c < 32; ++c) {
    std::vector<double> x, y;
    const double special[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, 1.0, 1e-300, -1e300};
    for (int k = 0; k < 24; ++k) {
      x.push_back(r.below(3) == 0 ? special[r.below(8)] : r.mantissa(-3, 6));
      y.push_back(r.below(3) == 0 ? special[r.below(8)] : r.mantissa(-3, 6));
    }
    const std::size_t rows = 1 + static_cast<std::size_t>(c % 4);
    t.push_back({"limitxy",
                 1 + c % 2,
                 exact,
                 {doubles(rows, 24 / rows, x), doubles(rows, 24 / rows, y), scalarOf(bounds[c % 8]),
                  scalarOf(bounds[(c + 3) % 8])}});
  }
  t.push_back({"limitxy",
               2,
               exact,
               {doubles(0, 0, {}), doubles(0, 0, {}), doubles(0, 0, {}), doubles(0, 0, {})}});
  t.push_back({"limitxy",
               2,
               exact,
               {rowOf({-5, 5, 50}), rowOf({0.5, 7, 8}), rowOf({10, 99}), rowOf({6, 99})}});
  // profcost: every profile count and samples from the fewest to the most.
  for (int count = 1; count <= 8; ++count) {
    t.push_back({"profcost", 2, exact, profiles(r, whole, testhostDouble, count, 7),
                 "whole-number points"});
    t.push_back({"profcost", 2, exact, profiles(r, whole, testhostDouble, count, 51),
                 "whole-number points"});
    t.push_back({"profcost", 2, exact, profiles(r, whole, testhostDouble, count, 7 + r.below(44)),
                 "whole-number points"});
    t.push_back({"profcost", 1, exact, profiles(r, outside, testhostDouble, count, 7 + r.below(44)),
                 "points far outside"});
  }
  // profcost: no response, a NaN and infinite reference and positions.
  t.push_back({"profcost",
               2,
               exact,
               {rowOf({1, 2, 3, 4, 5, 6, 7}), rowOf({1, 1, 1, 1, 1, 1, 1}), positions(7),
                scalarOf(3), doubles(1, 7, {2, 2, 2, 2, 2, 2, 2})},
               "a flat image"});
  t.push_back({"profcost",
               2,
               exact,
               {rowOf({1, 2, 3, 4, 5, 6, 7}), rowOf({1, 1, 1, 1, 1, 1, 1}), positions(7),
                scalarOf(std::nan("")), doubles(1, 7, {0, 0, 0, 0, 1, 1, 1})},
               "a NaN reference"});
  t.push_back({"profcost",
               2,
               exact,
               {rowOf({1, 2, 3, 4, 5, 6, 7}), rowOf({1, 1, 1, 1, 1, 1, 1}),
                rowOf({0, 0, 0, HUGE_VAL, 0, 0, 0}), scalarOf(-HUGE_VAL),
                doubles(1, 7, {0, 0, 0, 0, 1, 1, 1})},
               "an infinite reference and position value"});
  t.push_back({"profcost",
               2,
               exact,
               {rowOf({1, 2, 3, 4, 5, 6, 7}), rowOf({1, 1, 1, 1, 1, 1, 1}), positions(7),
                scalarOf(0), doubles(1, 7, {0, 0, 0, 0, -8, -8, -8})},
               "a falling step"});

  // profcost: the pick positions and strengths at fewer, exactly and more
  // profiles than one block of 8, with profiles that have no edge among
  // them; and costs whose sum gives these bits only in profile order.
  precision::Random a{20270104};
  t.push_back({"profcost", 4, exact,
               withFlatProfiles(profiles(a, whole, testhostDouble, 5, 13), {1, 4}),
               "whole-number points"});
  t.push_back({"profcost", 4, exact,
               withFlatProfiles(profiles(a, whole, testhostUint8, 8, 17), {0, 7}),
               "whole-number points"});
  t.push_back({"profcost", 4, exact,
               withFlatProfiles(profiles(a, whole, testhostInt16, 12, 15), {2, 5, 9}),
               "whole-number points"});
  t.push_back({"profcost", 4, exact, stepProfiles("abbb-bbb"), "steps", true});
  t.push_back({"profcost", 1, exact, stepProfiles("abb-bbbbb-bb"), "steps", true});
  t.push_back({"profcost", 4, exact, stepProfiles("abb-bbbbb-bb"), "steps", true});

  // Misfits: each raises its identifier, on every module.
  const ArrayData i2 = doubles(2, 2, {1, 2, 3, 4});
  const ArrayData p3 = rowOf({1, 2, 3}), p7 = positions(7);
  t.push_back({"bisample", 1, exact, {p3, p3}});
  t.push_back({"bisample", 1, exact, {p3, p3, i2, i2}});
  t.push_back({"bisample", 2, exact, {p3, p3, i2}});
  t.push_back({"bisample", 1, exact, {matrix(testhostSingle, {1, 3}, {1, 2, 1}), p3, i2}});
  t.push_back({"bisample", 1, exact, {p3, matrix(testhostInt32, {1, 3}, {1, 2, 1}), i2}});
  t.push_back({"bisample", 1, exact, {p3, p3, matrix(testhostInt64, {2, 2}, {1, 2, 3, 4})}});
  t.push_back({"bisample", 1, exact, {p3, p3, matrix(testhostUint64, {2, 2}, {1, 2, 3, 4})}});
  t.push_back({"bisample", 1, exact, {p3, p3, matrix(testhostChar, {2, 2}, {65, 66, 67, 68})}});
  t.push_back({"bisample", 1, exact, {sparse(p3), p3, i2}});
  t.push_back({"bisample", 1, exact, {p3, p3, sparse(i2)}});
  t.push_back({"bisample",
               1,
               exact,
               {p3, p3, matrix(testhostDouble, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8})}});
  t.push_back({"bisample", 1, exact, {p3, rowOf({1, 2}), i2}});
  t.push_back({"limitxy", 1, exact, {p3, p3, scalarOf(4)}});
  t.push_back({"limitxy", 3, exact, {p3, p3, scalarOf(4), scalarOf(4)}});
  t.push_back({"limitxy", 1, exact, {p3, p3, matrix(testhostSingle, {1, 1}, {4}), scalarOf(4)}});
  t.push_back({"limitxy", 1, exact, {p3, p3, scalarOf(4), sparse(scalarOf(4))}});
  t.push_back({"limitxy", 1, exact, {p3, doubles(1, 2, {1, 2}), scalarOf(4), scalarOf(4)}});
  t.push_back({"limitxy", 1, exact, {p3, p3, doubles(0, 0, {}), scalarOf(4)}});
  t.push_back({"limitxy", 2, exact, {p3, p3, scalarOf(4), doubles(1, 0, {})}});
  t.push_back({"profcost", 1, exact, {p7, p7, p7, scalarOf(0)}});
  t.push_back({"profcost", 5, exact, {p7, p7, p7, scalarOf(0), i2}});
  t.push_back({"profcost",
               1,
               exact,
               {p7, p7, p7, scalarOf(0), matrix(testhostInt64, {2, 2}, {1, 2, 3, 4})}});
  t.push_back({"profcost",
               1,
               exact,
               {p7, p7, matrix(testhostSingle, {1, 7}, {1, 2, 3, 4, 5, 6, 7}), scalarOf(0), i2}});
  t.push_back({"profcost",
               1,
               exact,
               {matrix(testhostDouble, {1, 4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}), p7, p7, scalarOf(0),
                matrix(testhostDouble, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8})}});
  t.push_back({"profcost", 1, exact, join({points(r, whole, 3, 3, 9, 7), {p7, scalarOf(0), i2}})});
  t.push_back({"profcost", 1, exact,
               join({points(r, whole, 3, 3, 1, 52), {positions(52), scalarOf(0), i2}})});
  t.push_back({"profcost", 1, exact, {p7, rowOf({1, 2, 3, 4, 5, 6}), p7, scalarOf(0), i2}});
  t.push_back({"profcost", 1, exact, {p7, p7, rowOf({1, 2, 3}), scalarOf(0), i2}});
  t.push_back({"profcost", 1, exact, {p7, p7, p7, doubles(0, 0, {}), i2}});
  t.push_back({"profcost", 1, exact, {sparse(p7), p7, p7, scalarOf(0), i2}});
  return t;
}

// --- running and writing ---------------------------------------------------------

struct Result {
  std::string identifier;  // empty when it returned
  std::vector<ArrayData> outputs;
};

Result run(MexEntry entry, const Case &c) {
  const std::vector<mxArray *> inputs = harness::makeArrays(c.inputs);
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  std::vector<mxArray *> plhs(static_cast<std::size_t>(c.nlhs), nullptr);
  Result result;
  if (testhostCallModule(entry, c.nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data()) !=
      0) {
    result.identifier = testhostErrorId();
  } else {
    for (mxArray *output : plhs) {
      result.outputs.push_back(
          harness::doubles(mxGetM(output), mxGetN(output), harness::doubleValues(output)));
    }
  }
  for (mxArray *array : plhs) {
    if (array != nullptr) {
      testhostDestroy(array);
    }
  }
  for (mxArray *array : inputs) {
    testhostDestroy(array);
  }
  return result;
}

// The largest difference a sample may show at 64-bit x87 precision: the
// per-term rounding bound of the sum of w * |v| (tests/cross/precision_compare).
std::vector<double> sampleBounds(const Case &c) {
  ArrayData magnitudes = c.inputs[2];
  for (double &value : magnitudes.values) {
    value = std::fabs(value);
  }
  const ReferenceImage image = harness::referenceImage(magnitudes);
  std::vector<double> bounds;
  for (std::size_t k = 0; k < harness::elementCount(c.inputs[0]); ++k) {
    const double sum = referenceBilinear(image, c.inputs[0].values[k], c.inputs[1].values[k]);
    bounds.push_back(precision::sampleBoundUnits * std::ldexp(sum, -53));
  }
  return bounds;
}

// A string of 16 hex digits per double, split over continued lines.
std::string hexOf(const std::vector<double> &values) {
  if (values.empty()) {
    return "''";
  }
  std::string text = "[";
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k % 4 == 0) {
      text += k == 0 ? "'" : "' ...\n    '";
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, bitsOf(values[k]));
    text += digits;
  }
  return text + "']";
}

std::string dimsOf(const std::vector<std::size_t> &dims) {
  std::string text = "[";
  for (std::size_t k = 0; k < dims.size(); ++k) {
    text += (k ? " " : "") + std::to_string(dims[k]);
  }
  return text + "]";
}

std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *pattern, ...) {
  char text[200];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// NaN, Inf and -Inf as MATLAB prints them, other values in %g.
std::string numberText(double value) {
  return std::isnan(value)   ? "NaN"
         : std::isinf(value) ? (value > 0 ? "Inf" : "-Inf")
                             : format("%g", value);
}

std::string imageText(const ArrayData &image) {
  return format("a %zu x %zu %s image", harness::rowCount(image), harness::columnCount(image),
                testhostClassName(image.cls));
}

// What a case is, in a few words, for edgekitcheck's failure line.
std::string describe(const Case &c, bool refused) {
  const Inputs &in = c.inputs;
  std::string text;
  if (refused) {
    text = "a call it refuses";
  } else if (std::strcmp(c.module, "profcost") == 0) {
    const std::vector<double> at = harness::profcostReference(in, 3)[2];
    const std::size_t m = harness::rowCount(in[0]);
    std::size_t none = 0;
    for (std::size_t q = 0; q < m; ++q) {
      none += at[q] == 0 ? 1 : 0;
    }
    text =
        format("%zu profile%s of %zu samples", m, m == 1 ? "" : "s", harness::columnCount(in[0]));
    if (none > 0) {
      text += format(", %zu without an edge,", none);
    }
    text += " on " + imageText(in[4]);
  } else if (std::strcmp(c.module, "bisample") == 0) {
    text = format("%zu points on ", harness::elementCount(in[0])) + imageText(in[2]);
  } else {
    text = format("%zu points", harness::elementCount(in[0]));
    if (harness::elementCount(in[2]) > 0 && harness::elementCount(in[3]) > 0) {
      text +=
          " into W = " + numberText(in[2].values[0]) + " and H = " + numberText(in[3].values[0]);
    }
  }
  if (*c.where != '\0') {
    text += std::string(", ") + c.where;
  }
  return text;
}

// The halves summed apart, down to single terms.
double pairwiseSum(const double *terms, std::size_t count) {
  return count == 1
             ? terms[0]
             : pairwiseSum(terms, count / 2) + pairwiseSum(terms + count / 2, count - count / 2);
}

// A cost that only its profile order gives: the sum of (pick - ref)^2 over
// the reference picks in order is the module's cost, and summed in reverse
// order, or pairwise, it has other bits. Empty when so, else what is wrong.
std::string sumOrderProblem(const Case &c, const Result &result) {
  const std::vector<double> picks = harness::profcostReference(c.inputs, 2)[1];
  const double ref = c.inputs[3].values[0];
  std::vector<double> terms;
  for (std::size_t q = 0; q < harness::rowCount(c.inputs[0]); ++q) {
    const double d = picks[q] - ref;
    terms.push_back(d * d);
  }
  double forward = 0.0, reverse = 0.0;
  for (std::size_t q = 0; q < terms.size(); ++q) {
    forward += terms[q];
    reverse += terms[terms.size() - 1 - q];
  }
  const double pairwise = pairwiseSum(terms.data(), terms.size());
  if (bitsOf(result.outputs[0].values[0]) != bitsOf(forward)) {
    return "its cost is not the sum in profile order";
  }
  if (bitsOf(reverse) == bitsOf(forward) || bitsOf(pairwise) == bitsOf(forward)) {
    return "its sum in reverse or pairwise order gives the same bits";
  }
  return "";
}

// One case as a row of the table edgekitcheck reads:
//   {module, nargout, {inputs}, {outputs}, identifier, description}
// each input {class, dims, bits, sparse}, each output {name, dims, bits, any
// NaN will do, the x87 bound of each element or ''}.
std::string statementOf(const Case &c, const harness::ModuleContract &module,
                        const Result &result) {
  std::ostringstream out;
  out << "c(end+1, :) = {'" << c.module << "', " << c.nlhs << ", {";
  for (std::size_t k = 0; k < c.inputs.size(); ++k) {
    const ArrayData &input = c.inputs[k];
    out << (k ? "," : "") << " ...\n  {'" << testhostClassName(input.cls) << "', "
        << dimsOf(input.dims) << ", " << hexOf(input.values) << ", "
        << ((input.flags & testhostSparse) ? "true" : "false") << "}";
  }
  out << "}, {";
  for (std::size_t o = 0; o < result.outputs.size(); ++o) {
    const ArrayData &output = result.outputs[o];
    const bool anyNan = !module.outputs[o].nanPayloadKept;
    const std::string bounds =
        o == 0 && c.check == sampleBound ? hexOf(sampleBounds(c)) : std::string("''");
    out << (o ? "," : "") << " ...\n  {'" << module.outputs[o].name << "', " << dimsOf(output.dims)
        << ", " << hexOf(output.values) << ", " << (anyNan ? "true" : "false") << ", " << bounds
        << "}";
  }
  out << "}, '" << result.identifier << "', ...\n  '" << describe(c, !result.identifier.empty())
      << "'};\n";
  return out.str();
}

// Replaces every occurrence; false when there is none.
bool replace(std::string &text, const std::string &key, const std::string &value) {
  std::size_t at = text.find(key);
  if (at == std::string::npos) {
    return false;
  }
  for (; at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> <template> <version> <out-file>\n",
                 argv[0]);
    return 2;
  }
  harness::ModuleEntries modules;
  if (!harness::loadModules(argv[1], argv[2], &modules)) {
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  std::stringstream templateText;
  templateText << in.rdbuf();
  std::string text = templateText.str();

  std::string names = "{";
  for (const harness::ModuleContract *module : harness::moduleContracts) {
    names += std::string(names.size() > 1 ? ", " : "") + "'" + module->name + "'";
  }
  names += "}";

  std::string statements;
  int failed = 0, misfits = 0;
  const std::vector<Case> cases = selfCheckCases();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case &c = cases[k];
    const harness::ModuleContract *module = harness::contractNamed(c.module);
    if (module == nullptr) {
      std::fprintf(stderr, "case %zu: no module %s\n", k + 1, c.module);
      return 2;
    }
    const Result result = run(modules.of(*module), c);
    const std::vector<std::string> reasons = harness::expectedReasons(*module, c.nlhs, c.inputs);
    const std::string expected = reasons.empty() ? "" : harness::identifier(*module, reasons[0]);
    if (result.identifier != expected) {
      std::fprintf(stderr, "case %zu (%s): raised '%s', the contract gives '%s'\n", k + 1, c.module,
                   result.identifier.c_str(), expected.c_str());
      ++failed;
    }
    if (c.sumOrderMatters) {
      const std::string problem = sumOrderProblem(c, result);
      if (!problem.empty()) {
        std::fprintf(stderr, "case %zu (%s): %s\n", k + 1, c.module, problem.c_str());
        ++failed;
      }
    }
    misfits += result.identifier.empty() ? 0 : 1;
    statements += statementOf(c, *module, result);
  }
  if (failed != 0 || !replace(text, "@MODULES@", names) || !replace(text, "@VERSION@", argv[4]) ||
      !replace(text, "@SAMPLE_BOUND@",
               std::to_string(static_cast<int>(precision::sampleBoundUnits))) ||
      !replace(text, "@CASES@\n", statements)) {
    std::fprintf(stderr, "%s: %d case(s) failed, or the template lacks a key\n", argv[0], failed);
    return 1;
  }
  std::ofstream out(argv[5], std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[5]);
    return 2;
  }
  std::printf("%zu cases (%d misfits) written to %s\n", cases.size(), misfits, argv[5]);
  return 0;
}
