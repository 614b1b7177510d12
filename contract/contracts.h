// What each module promises at the host boundary, written once as data: its
// inputs and outputs, the classes and shapes it takes, the limits that decide
// which misfit it raises, one valid call and the outputs the rule gives. The
// conformance program, the module fuzzers and the precision dump iterate
// moduleContracts; the gateways keep their own checks, and this table is what
// they are tested against. Each row carries its self-check cases, which
// selfcheck/generate_selfcheck writes into edgekitcheck.m with the outputs
// the rule gives.
//
// Adding a module: one row (a ModuleContract), with its cases, and its entry
// in moduleContracts.
#ifndef EDGEKIT_CONTRACT_CONTRACTS_H
#define EDGEKIT_CONTRACT_CONTRACTS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays.h"
#include "bits.h"
#include "reference.h"
#include "selfcheck.h"

namespace harness {

// --- the shape of a contract ---------------------------------------------------

enum Measure { elementsOf, rowsOf, columnsOf };
const int noInput = -1;

// A count of one input: its elements, rows or columns (mxGetN: every
// dimension after the first).
struct Count {
  int input;
  Measure measure;
};

// Holds when the count is at least `atLeast`.
struct Condition {
  Count count;
  std::size_t atLeast;
};

enum Direction { atLeast, atMost };

// `limited` must be at least (or at most) the bound: `offset`, plus the
// count `relativeTo` when that names an input. Applies only when every
// condition in `when` holds; otherwise the call breaks it with `reason`.
struct Limit {
  const char *reason;
  Count limited;
  Direction direction;
  Count relativeTo;
  long long offset;
  std::vector<Condition> when;
};

struct InputContract {
  const char *name;
  std::vector<testhostClass> classes;  // accepted; any other raises classReason
  const char *classReason;
  bool matrixOnly;  // more than two dimensions raises notMatrix
};

struct OutputContract {
  const char *name;
  int shapeOf;                  // the input whose rows and columns it takes, or noInput:
  std::size_t rows, cols;       // then these,
  bool nanPayloadKept;          // NaN outputs keep their input's bits (else any NaN will do)
  int rowsAtLeastOf = noInput;  // or more rows, as many as this input has
};

struct ModuleContract {
  const char *name;
  std::vector<InputContract> inputs;
  std::vector<OutputContract> outputs;
  // Beyond the checks every module makes (nargin, nargout, each input's
  // class, sparse, tooLarge, notMatrix), in the order the module checks them.
  std::vector<Limit> limits;
  // The inputs whose rows and columns a valid call asks for, in that order.
  std::vector<int> shapeQueries;
  std::vector<ArrayData> (*validInputs)();
  // The outputs the rule gives for valid inputs, max(nlhs, 1) of them.
  Outputs (*reference)(const std::vector<ArrayData> &inputs, int nlhs);
  // The self-check's cases (selfcheck.h): every module has some that it
  // answers, or the self-check is not written.
  SelfCheckRounds selfCheck;
  // A case's inputs in a few words, for edgekitcheck's line on a case that
  // fails; null for the shape of the first input.
  std::string (*describe)(const std::vector<ArrayData> &inputs);
};

// The rounds the first modules share (SelfCheckRounds): one per image class
// (imageClasses), then profcost's whole contours, then each module's other
// cases, then its misfits.
enum SelfCheckRound { contourRound = 9, casesRound = 10, misfitRound = 11 };

// Inline, like the rows that copy them: so they are initialized before them.
inline const std::vector<testhostClass> doubleOnly = {testhostDouble};
// Every class double holds exactly.
inline const std::vector<testhostClass> imageClasses = {
    testhostDouble, testhostSingle, testhostLogical, testhostInt8,  testhostUint8,
    testhostInt16,  testhostUint16, testhostInt32,   testhostUint32};

// The host call that gives a module an input's elements: mxGetPr for
// doubles, mxGetData for every other class.
inline const char *dataFunction(const ArrayData &input) {
  return input.cls == testhostDouble ? "mxGetPr" : "mxGetData";
}

// --- the modules ---------------------------------------------------------------

}  // namespace harness

namespace precision {

// The bound of a sample at 64-bit x87 precision, in units of 2^-53 relative to
// the sum of its terms' magnitudes (sum of w * |v|). Per term: the weight's
// rounding, the product's, and the partial sum's rounding to double at each
// of the (at most four) additions, in each build: 2 * (1 + 1 + 4) = 12 (a
// little less in practice; precision_compare prints the worst case seen).
const double sampleBoundUnits = 12;

}  // namespace precision

namespace harness {

inline ReferenceImage referenceImage(const ArrayData &image) {
  return ReferenceImage{static_cast<std::int64_t>(rowCount(image)),
                        static_cast<std::int64_t>(columnCount(image)), image.values.data()};
}

inline int outputsMade(int nlhs, std::size_t outputs) {
  return nlhs > 1 ? (nlhs < static_cast<int>(outputs) ? nlhs : static_cast<int>(outputs)) : 1;
}

// 1 x 7 points on a 2 x 2 image.
inline std::vector<double> validPoints() { return {1, 1.5, 2, 1, 2, 1.25, 1.75}; }
inline ArrayData image2x2() { return doubles(2, 2, {1, 3, 2, 4}); }

inline Outputs bisampleReference(const std::vector<ArrayData> &in, int) {
  std::vector<double> samples;
  const ReferenceImage image = referenceImage(in[2]);
  for (std::size_t k = 0; k < elementCount(in[0]); ++k) {
    samples.push_back(referenceBilinear(image, in[0].values[k], in[1].values[k]));
  }
  return {samples};
}

// The largest difference a sample may show at 64-bit x87 precision: the
// per-term rounding bound of the sum of w * |v| (tests/cross/precision_compare).
inline std::vector<double> bisampleX87Bounds(const Inputs &in) {
  ArrayData magnitudes = in[2];
  for (double &value : magnitudes.values) {
    value = std::fabs(value);
  }
  const ReferenceImage image = referenceImage(magnitudes);
  std::vector<double> bounds;
  for (std::size_t k = 0; k < elementCount(in[0]); ++k) {
    const double sum = referenceBilinear(image, in[0].values[k], in[1].values[k]);
    bounds.push_back(precision::sampleBoundUnits * std::ldexp(sum, -53));
  }
  return bounds;
}

inline bool bisampleSelfCheck(int round, precision::Random &r, std::vector<SelfCheckCase> &t) {
  using namespace selfcheck;
  const auto rounded = bisampleX87Bounds;
  if (round < contourRound) {
    // Every image class: inside, at the border, far outside, on whole
    // numbers and among NaN and infinities; one image shape per case.
    const testhostClass cls = imageClasses[static_cast<std::size_t>(round)];
    t.push_back({1, join({points(r, inside, 5, 7, 1, 40), {image(r, cls, 5, 7)}}),
                 "points inside it", rounded});
    t.push_back({1, join({points(r, inside, 1, 9, 4, 6), {image(r, cls, 1, 9)}}),
                 "points inside it", rounded});
    t.push_back({1, join({points(r, inside, 9, 1, 6, 4), {image(r, cls, 9, 1)}}),
                 "points inside it", rounded});
    t.push_back({1, join({points(r, border, 4, 3, 30, 1), {image(r, cls, 4, 3)}}),
                 "points at its border", rounded});
    t.push_back(
        {1, join({points(r, outside, 3, 3, 2, 10), {image(r, cls, 3, 3)}}), "points far outside"});
    t.push_back(
        {1, join({points(r, whole, 6, 2, 5, 5), {image(r, cls, 6, 2)}}), "whole-number points"});
    t.push_back({1, join({points(r, specials, 2, 6, 3, 7), {image(r, cls, 2, 6)}}),
                 "NaN and infinite points"});
    t.push_back(
        {1, join({points(r, whole, 1, 1, 1, 5), {image(r, cls, 1, 1)}}), "whole-number points"});
  } else if (round == casesRound) {
    // Larger random images, points in any shape.
    for (int c = 0; c < 12; ++c) {
      const int rows = 1 + r.below(20), cols = 1 + r.below(20);
      t.push_back(
          {1, join({points(r, inside, rows, cols, 7, 9), {image(r, testhostDouble, rows, cols)}}),
           "points inside it", rounded});
      t.push_back(
          {1, join({points(r, border, rows, cols, 9, 7), {image(r, testhostDouble, rows, cols)}}),
           "points at its border", rounded});
    }
    // Empty points, a NaN and infinite image, values near the largest double
    // (no subnormal ones: the x87 unit keeps those in its wider exponent
    // range at either precision) and signed zeros.
    t.push_back({1, {doubles(0, 0, {}), doubles(0, 0, {}), doubles(2, 2, {1, 2, 3, 4})}});
    t.push_back({1, {doubles(1, 0, {}), doubles(1, 0, {}), doubles(2, 2, {1, 2, 3, 4})}});
    t.push_back({1, {doubles(0, 3, {}), doubles(0, 3, {}), doubles(0, 0, {})}});
    t.push_back({1,
                 {rowOf({1, 2, 1.5, 2, 1}), rowOf({1, 1, 1, 2, 2}),
                  doubles(2, 2, {std::nan(""), HUGE_VAL, -HUGE_VAL, 4})}});
    t.push_back(
        {1,
         {rowOf({1.5, 1.25, 2, 3}), rowOf({1.5, 1, 1.75, 3}),
          doubles(3, 3,
                  {1.7e308, 1e308, 1.7e308, -1e308, 1.7e308, 1.7e308, 1e308, 1e308, -1.7e308})},
         "",
         rounded});
    t.push_back({1, {rowOf({1, 2, 3}), rowOf({1, 1, 1}), doubles(1, 3, {-0.0, 0.0, -0.0})}});
  } else if (round == misfitRound) {
    // Each misfit raises its identifier.
    const ArrayData i2 = doubles(2, 2, {1, 2, 3, 4}), p3 = rowOf({1, 2, 3});
    t.push_back({1, {p3, p3}});
    t.push_back({1, {p3, p3, i2, i2}});
    t.push_back({2, {p3, p3, i2}});
    t.push_back({1, {matrix(testhostSingle, {1, 3}, {1, 2, 1}), p3, i2}});
    t.push_back({1, {p3, matrix(testhostInt32, {1, 3}, {1, 2, 1}), i2}});
    t.push_back({1, {p3, p3, matrix(testhostInt64, {2, 2}, {1, 2, 3, 4})}});
    t.push_back({1, {p3, p3, matrix(testhostUint64, {2, 2}, {1, 2, 3, 4})}});
    t.push_back({1, {p3, p3, matrix(testhostChar, {2, 2}, {65, 66, 67, 68})}});
    t.push_back({1, {sparse(p3), p3, i2}});
    t.push_back({1, {p3, p3, sparse(i2)}});
    t.push_back({1, {p3, p3, matrix(testhostDouble, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8})}});
    t.push_back({1, {p3, rowOf({1, 2}), i2}});
  }
  return round < misfitRound;
}

inline std::string bisampleDescribe(const Inputs &in) {
  return selfcheck::countText(elementCount(in[0])) + " points on " + selfcheck::imageText(in[2]);
}

inline const ModuleContract bisampleContract = {
    "bisample",
    {{"X", doubleOnly, "notDouble", false},
     {"Y", doubleOnly, "notDouble", false},
     {"I", imageClasses, "imageClass", true}},
    {{"V", 0, 0, 0, false}},
    {{"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}}},
    {0, 2},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), image2x2()};
    },
    bisampleReference,
    bisampleSelfCheck,
    bisampleDescribe,
};

inline Outputs limitxyReference(const std::vector<ArrayData> &in, int nlhs) {
  Outputs clamped(static_cast<std::size_t>(outputsMade(nlhs, 2)));
  for (std::size_t o = 0; o < clamped.size(); ++o) {
    for (std::size_t k = 0; k < elementCount(in[0]); ++k) {
      clamped[o].push_back(referenceClamp(in[o].values[k], in[2 + o].values[0]));
    }
  }
  return clamped;
}

inline bool limitxySelfCheck(int round, precision::Random &r, std::vector<SelfCheckCase> &t) {
  using namespace selfcheck;
  if (round == casesRound) {
    // NaN, infinities, signed zeros and bounds below 1, NaN and infinite; one
    // and two outputs.
    const double bounds[] = {37.25, 0.5, HUGE_VAL, 1.0, std::nan(""), 0.0, -HUGE_VAL, 1e300};
    for (int c = 0; c < 32; ++c) {
      std::vector<double> x, y;
      const double special[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, 1.0, 1e-300, -1e300};
      for (int k = 0; k < 24; ++k) {
        x.push_back(r.below(3) == 0 ? special[r.below(8)] : r.mantissa(-3, 6));
        y.push_back(r.below(3) == 0 ? special[r.below(8)] : r.mantissa(-3, 6));
      }
      const std::size_t rows = 1 + static_cast<std::size_t>(c % 4);
      t.push_back({1 + c % 2,
                   {doubles(rows, 24 / rows, x), doubles(rows, 24 / rows, y),
                    scalarOf(bounds[c % 8]), scalarOf(bounds[(c + 3) % 8])}});
    }
    t.push_back({2, {doubles(0, 0, {}), doubles(0, 0, {}), doubles(0, 0, {}), doubles(0, 0, {})}});
    t.push_back({2, {rowOf({-5, 5, 50}), rowOf({0.5, 7, 8}), rowOf({10, 99}), rowOf({6, 99})}});
  } else if (round == misfitRound) {
    const ArrayData p3 = rowOf({1, 2, 3});
    t.push_back({1, {p3, p3, scalarOf(4)}});
    t.push_back({3, {p3, p3, scalarOf(4), scalarOf(4)}});
    t.push_back({1, {p3, p3, matrix(testhostSingle, {1, 1}, {4}), scalarOf(4)}});
    t.push_back({1, {p3, p3, scalarOf(4), sparse(scalarOf(4))}});
    t.push_back({1, {p3, doubles(1, 2, {1, 2}), scalarOf(4), scalarOf(4)}});
    t.push_back({1, {p3, p3, doubles(0, 0, {}), scalarOf(4)}});
    t.push_back({2, {p3, p3, scalarOf(4), doubles(1, 0, {})}});
  }
  return round < misfitRound;
}

inline std::string limitxyDescribe(const Inputs &in) {
  std::string text = selfcheck::countText(elementCount(in[0])) + " points";
  if (elementCount(in[2]) > 0 && elementCount(in[3]) > 0) {
    text += " into W = " + selfcheck::numberText(in[2].values[0]) +
            " and H = " + selfcheck::numberText(in[3].values[0]);
  }
  return text;
}

inline const ModuleContract limitxyContract = {
    "limitxy",
    {{"X", doubleOnly, "notDouble", false},
     {"Y", doubleOnly, "notDouble", false},
     {"W", doubleOnly, "notDouble", false},
     {"H", doubleOnly, "notDouble", false}},
    {{"XC", 0, 0, 0, true}, {"YC", 0, 0, 0, true}},
    {{"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}},
     {"emptyBound", {2, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, elementsOf}, 1}}},
     {"emptyBound", {3, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, elementsOf}, 1}}}},
    {0},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), scalarOf(2),
                                    scalarOf(2)};
    },
    limitxyReference,
    limitxySelfCheck,
    limitxyDescribe,
};

inline Outputs profcostReference(const std::vector<ArrayData> &in, int nlhs) {
  const int profiles = static_cast<int>(rowCount(in[0]));
  // The picks only when asked for: a call for the cost alone may rate up to
  // 2^31 - 1 profiles.
  std::vector<double> picks(nlhs >= 2 ? (profiles > 8 ? profiles : 8) : 0);
  std::vector<double> positions(picks.size()), strengths(picks.size());
  const bool costAlone = picks.empty();
  const double cost = referenceEdgeCost(
      in[0].values.data(), in[1].values.data(), profiles, static_cast<int>(columnCount(in[0])),
      in[2].values.data(), in[3].values.data(), referenceImage(in[4]),
      costAlone ? nullptr : picks.data(), costAlone ? nullptr : positions.data(),
      costAlone ? nullptr : strengths.data());
  Outputs outputs = {{cost}, picks, positions, strengths};
  outputs.resize(static_cast<std::size_t>(outputsMade(nlhs, outputs.size())));
  return outputs;
}

// The halves summed apart, down to single terms.
inline double pairwiseSum(const double *terms, std::size_t count) {
  return count == 1
             ? terms[0]
             : pairwiseSum(terms, count / 2) + pairwiseSum(terms + count / 2, count - count / 2);
}

// A cost that only its profile order gives: the sum of (pick - ref)^2 over
// the picks in order is the cost, and summed in reverse order, or pairwise,
// it has other bits.
inline std::string profcostSumOrder(const Inputs &in, const Outputs &outputs) {
  const std::vector<double> picks = profcostReference(in, 2)[1];
  const double ref = in[3].values[0];
  std::vector<double> terms;
  for (std::size_t q = 0; q < rowCount(in[0]); ++q) {
    const double d = picks[q] - ref;
    terms.push_back(d * d);
  }
  double forward = 0.0, reverse = 0.0;
  for (std::size_t q = 0; q < terms.size(); ++q) {
    forward += terms[q];
    reverse += terms[terms.size() - 1 - q];
  }
  const double pairwise = pairwiseSum(terms.data(), terms.size());
  if (bitsOf(outputs[0][0]) != bitsOf(forward)) {
    return "its cost is not the sum in profile order";
  }
  if (bitsOf(reverse) == bitsOf(forward) || bitsOf(pairwise) == bitsOf(forward)) {
    return "its sum in reverse or pairwise order gives the same bits";
  }
  return "";
}

inline bool profcostSelfCheck(int round, precision::Random &r, std::vector<SelfCheckCase> &t) {
  using namespace selfcheck;
  if (round < contourRound) {
    // Every image class, with one and two outputs.
    const testhostClass cls = imageClasses[static_cast<std::size_t>(round)];
    t.push_back({1, profiles(r, whole, cls, 1, 9), "whole-number points"});
    t.push_back({2, profiles(r, whole, cls, 3, 15), "whole-number points"});
    t.push_back({2, profiles(r, specials, cls, 2, 11), "NaN and infinite points"});
  } else if (round == contourRound) {
    // Whole contours, more profiles than one block of 8, with the pick
    // positions.
    t.push_back({3, profiles(r, whole, testhostDouble, 9, 13), "whole-number points"});
    t.push_back({3, profiles(r, whole, testhostUint8, 48, 41), "whole-number points"});
  } else if (round == casesRound) {
    // Every profile count and samples from the fewest to the most.
    for (int count = 1; count <= 8; ++count) {
      t.push_back({2, profiles(r, whole, testhostDouble, count, 7), "whole-number points"});
      t.push_back({2, profiles(r, whole, testhostDouble, count, 51), "whole-number points"});
      t.push_back(
          {2, profiles(r, whole, testhostDouble, count, 7 + r.below(44)), "whole-number points"});
      t.push_back(
          {1, profiles(r, outside, testhostDouble, count, 7 + r.below(44)), "points far outside"});
    }
    // No response, a NaN and infinite reference and positions.
    const ArrayData x7 = rowOf({1, 2, 3, 4, 5, 6, 7}), y7 = rowOf({1, 1, 1, 1, 1, 1, 1});
    t.push_back({2,
                 {x7, y7, positions(7), scalarOf(3), doubles(1, 7, {2, 2, 2, 2, 2, 2, 2})},
                 "a flat image"});
    t.push_back(
        {2,
         {x7, y7, positions(7), scalarOf(std::nan("")), doubles(1, 7, {0, 0, 0, 0, 1, 1, 1})},
         "a NaN reference"});
    t.push_back({2,
                 {x7, y7, rowOf({0, 0, 0, HUGE_VAL, 0, 0, 0}), scalarOf(-HUGE_VAL),
                  doubles(1, 7, {0, 0, 0, 0, 1, 1, 1})},
                 "an infinite reference and position value"});
    t.push_back({2,
                 {x7, y7, positions(7), scalarOf(0), doubles(1, 7, {0, 0, 0, 0, -8, -8, -8})},
                 "a falling step"});
    // The pick positions and strengths at fewer, exactly and more profiles
    // than one block of 8, with profiles that have no edge among them; and
    // costs whose sum gives these bits only in profile order.
    precision::Random a{20270104};
    t.push_back({4, withFlatProfiles(profiles(a, whole, testhostDouble, 5, 13), {1, 4}),
                 "whole-number points"});
    t.push_back({4, withFlatProfiles(profiles(a, whole, testhostUint8, 8, 17), {0, 7}),
                 "whole-number points"});
    t.push_back({4, withFlatProfiles(profiles(a, whole, testhostInt16, 12, 15), {2, 5, 9}),
                 "whole-number points"});
    t.push_back({4, stepProfiles("abbb-bbb"), "steps", nullptr, profcostSumOrder});
    t.push_back({1, stepProfiles("abb-bbbbb-bb"), "steps", nullptr, profcostSumOrder});
    t.push_back({4, stepProfiles("abb-bbbbb-bb"), "steps", nullptr, profcostSumOrder});
  } else if (round == misfitRound) {
    const ArrayData i2 = doubles(2, 2, {1, 2, 3, 4}), p7 = positions(7);
    t.push_back({1, {p7, p7, p7, scalarOf(0)}});
    t.push_back({5, {p7, p7, p7, scalarOf(0), i2}});
    t.push_back({1, {p7, p7, p7, scalarOf(0), matrix(testhostInt64, {2, 2}, {1, 2, 3, 4})}});
    t.push_back(
        {1, {p7, p7, matrix(testhostSingle, {1, 7}, {1, 2, 3, 4, 5, 6, 7}), scalarOf(0), i2}});
    t.push_back({1,
                 {matrix(testhostDouble, {1, 4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}), p7, p7, scalarOf(0),
                  matrix(testhostDouble, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8})}});
    t.push_back({1, join({points(r, whole, 3, 3, 9, 7), {p7, scalarOf(0), i2}})});
    t.push_back({1, join({points(r, whole, 3, 3, 1, 52), {positions(52), scalarOf(0), i2}})});
    t.push_back({1, {p7, rowOf({1, 2, 3, 4, 5, 6}), p7, scalarOf(0), i2}});
    t.push_back({1, {p7, p7, rowOf({1, 2, 3}), scalarOf(0), i2}});
    t.push_back({1, {p7, p7, p7, doubles(0, 0, {}), i2}});
    t.push_back({1, {sparse(p7), p7, p7, scalarOf(0), i2}});
  }
  return round < misfitRound;
}

inline std::string profcostDescribe(const Inputs &in) {
  const std::vector<double> at = profcostReference(in, 3)[2];
  const std::size_t m = rowCount(in[0]);
  std::size_t none = 0;
  for (std::size_t q = 0; q < m; ++q) {
    none += at[q] == 0 ? 1 : 0;
  }
  std::string text = selfcheck::countText(m) + (m == 1 ? " profile of " : " profiles of ") +
                     selfcheck::countText(columnCount(in[0])) + " samples";
  if (none > 0) {
    text += ", " + selfcheck::countText(none) + " without an edge,";
  }
  return text + " on " + selfcheck::imageText(in[4]);
}

inline const ModuleContract profcostContract = {
    "profcost",
    {{"X", doubleOnly, "notDouble", true},
     {"Y", doubleOnly, "notDouble", true},
     {"P", doubleOnly, "notDouble", true},
     {"R", doubleOnly, "notDouble", false},
     {"I", imageClasses, "imageClass", true}},
    {{"COST", noInput, 1, 1, false},
     {"PICKS", noInput, 8, 1, true, 0},
     {"AT", noInput, 8, 1, false, 0},
     {"STRENGTH", noInput, 8, 1, false, 0}},
    {{"tooManySamples", {0, columnsOf}, atMost, {noInput, columnsOf}, 51, {}},
     {"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}},
     {"shortP",
      {2, elementsOf},
      atLeast,
      {0, columnsOf},
      -3,
      {{{0, rowsOf}, 1}, {{0, columnsOf}, 7}}},
     {"emptyR", {3, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, rowsOf}, 1}}}},
    {0, 4},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), rowOf({1, 2, 3, 4}),
                                    scalarOf(0), image2x2()};
    },
    profcostReference,
    profcostSelfCheck,
    profcostDescribe,
};

// Every module, in the order the programs report them.
inline const ModuleContract *const moduleContracts[] = {&bisampleContract, &limitxyContract,
                                                        &profcostContract};

// --- reading a contract ----------------------------------------------------------

// The row of the module of that name, or null: for programs built for one
// module, which know it by name.
inline const ModuleContract *contractNamed(const std::string &name) {
  for (const ModuleContract *module : moduleContracts) {
    if (name == module->name) {
      return module;
    }
  }
  return nullptr;
}

inline std::size_t countOf(const std::vector<ArrayData> &inputs, Count count) {
  const ArrayData &a = inputs[static_cast<std::size_t>(count.input)];
  switch (count.measure) {
    case rowsOf:
      return rowCount(a);
    case columnsOf:
      return columnCount(a);
    default:
      return elementCount(a);
  }
}

inline bool applies(const Limit &limit, const std::vector<ArrayData> &inputs) {
  for (const Condition &condition : limit.when) {
    if (countOf(inputs, condition.count) < condition.atLeast) {
      return false;
    }
  }
  return true;
}

// The bound, never below 0.
inline std::size_t boundOf(const Limit &limit, const std::vector<ArrayData> &inputs) {
  const long long base = limit.relativeTo.input == noInput
                             ? 0
                             : static_cast<long long>(countOf(inputs, limit.relativeTo));
  return base + limit.offset < 0 ? 0 : static_cast<std::size_t>(base + limit.offset);
}

inline bool breaks(const Limit &limit, const std::vector<ArrayData> &inputs) {
  if (!applies(limit, inputs)) {
    return false;
  }
  const std::size_t count = countOf(inputs, limit.limited);
  const std::size_t bound = boundOf(limit, inputs);
  return limit.direction == atLeast ? count < bound : count > bound;
}

inline bool accepts(const InputContract &input, testhostClass cls) {
  for (testhostClass accepted : input.classes) {
    if (accepted == cls) {
      return true;
    }
  }
  return false;
}

inline bool beyondPositions(const ArrayData &a) {
  const std::size_t limit = INT32_MAX;
  return rowCount(a) > limit || columnCount(a) > limit || elementCount(a) > limit;
}

inline void addReason(std::vector<std::string> &reasons, const char *reason) {
  for (const std::string &known : reasons) {
    if (known == reason) {
      return;
    }
  }
  reasons.push_back(reason);
}

// Every reason the call gives the module to refuse it, in the order the module
// checks: the argument counts (nothing else when they are wrong), each input's
// class, sparse, tooLarge and notMatrix, input by input, then the module's
// limits. Empty for a valid call.
inline std::vector<std::string> expectedReasons(const ModuleContract &module, int nlhs,
                                                const std::vector<ArrayData> &inputs) {
  std::vector<std::string> reasons;
  if (inputs.size() != module.inputs.size()) {
    addReason(reasons, "nargin");
  }
  if (nlhs > static_cast<int>(module.outputs.size())) {
    addReason(reasons, "nargout");
  }
  if (!reasons.empty()) {
    return reasons;
  }
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const InputContract &contract = module.inputs[k];
    if (!accepts(contract, inputs[k].cls)) {
      addReason(reasons, contract.classReason);
    }
    if (inputs[k].flags & testhostSparse) {
      addReason(reasons, "sparse");
    }
    if (beyondPositions(inputs[k])) {
      addReason(reasons, "tooLarge");
    }
    if (contract.matrixOnly && inputs[k].dims.size() > 2) {
      addReason(reasons, "notMatrix");
    }
  }
  for (const Limit &limit : module.limits) {
    if (breaks(limit, inputs)) {
      addReason(reasons, limit.reason);
    }
  }
  return reasons;
}

// "<module>:<reason>", as the module raises it.
inline std::string identifier(const ModuleContract &module, const std::string &reason) {
  return std::string(module.name) + ":" + reason;
}

// The rows and columns output o has for these inputs.
inline std::size_t outputRows(const ModuleContract &module, std::size_t o,
                              const std::vector<ArrayData> &inputs) {
  const OutputContract &output = module.outputs[o];
  if (output.shapeOf != noInput) {
    return rowCount(inputs[output.shapeOf]);
  }
  const std::size_t rows =
      output.rowsAtLeastOf == noInput ? 0 : rowCount(inputs[output.rowsAtLeastOf]);
  return rows > output.rows ? rows : output.rows;
}

inline std::size_t outputColumns(const ModuleContract &module, std::size_t o,
                                 const std::vector<ArrayData> &inputs) {
  const OutputContract &output = module.outputs[o];
  return output.shapeOf == noInput ? output.cols : columnCount(inputs[output.shapeOf]);
}

}  // namespace harness

#endif
