// A fixed set of seeded cases for comparing the modules across builds: the
// 32-bit Windows build under Wine at both x87 precisions, and the Octave
// build, against the Linux build. precision_dump runs them through a build's
// module files and writes every output's bits; precision_compare regenerates
// the same inputs to judge the differences.
//
// Inputs are made with exact operations only (integer conversions below 2^53
// and scaling by powers of two), so every build and every x87 setting
// generates the same bits.
#ifndef EDGEKIT_CONTRACT_PRECISION_CASES_H
#define EDGEKIT_CONTRACT_PRECISION_CASES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "arrays.h"
#include "bits.h"
#include "contracts.h"
#include "random.h"
#include "registry.h"

namespace precision {

// What a case may show at 64-bit x87 precision.
enum Expectation {
  exactEverywhere,        // every intermediate is exact: the same bits in every build
  samplesRoundedPerTerm,  // samples round differently: within the per-term bound of Σ w·|v|
  picksRoundedPerTerm,    // so do the samples behind each pick and the cost
  signallingNaN,          // a signalling NaN passes through: quiet on x87
};

// Two-dimensional double inputs.
struct Matrix {
  int rows = 0;
  int cols = 0;
  std::vector<double> values;  // column-major
};

// A case calls its module with every output the module gives, or with
// `outputs` of them when that is not 0.
struct Case {
  std::string name;
  const harness::ModuleContract *module;
  Expectation expectation;
  std::vector<Matrix> inputs;
  int outputs = 0;
};

inline int outputsAskedFor(const Case &c) {
  return c.outputs > 0 ? c.outputs : static_cast<int>(c.module->outputs.size());
}

inline std::string caseName(const harness::ModuleContract &module, const std::string &kind) {
  return std::string(module.name) + "/" + kind;
}

inline harness::ArrayData arrayOf(const Matrix &m) {
  return harness::doubles(static_cast<std::size_t>(m.rows), static_cast<std::size_t>(m.cols),
                          m.values);
}

// Writes the signalling NaN into place bit by bit: on x87 a double passed
// by value goes through the unit, which would quiet it.
inline void placeSignallingNaN(Matrix &m, int index) {
  std::memcpy(&m.values[static_cast<size_t>(index)], &signallingNanBits, sizeof(double));
}

inline Matrix randomImage(Random &random, int rows, int cols, int minExponent, int maxExponent) {
  Matrix image{rows, cols, {}};
  for (int k = 0; k < rows * cols; ++k) {
    image.values.push_back(random.mantissa(minExponent, maxExponent));
  }
  return image;
}

inline Matrix rowOf(const std::vector<double> &values) {
  return Matrix{1, static_cast<int>(values.size()), values};
}

inline Matrix scalarOf(double value) { return Matrix{1, 1, {value}}; }

// Position values 1000 + i, so that a pick names its position.
inline Matrix positionValues(int count) {
  Matrix p{1, count, {}};
  for (int i = 0; i < count; ++i) {
    p.values.push_back(1000 + i);
  }
  return p;
}

// Each module's valid call from its contract row, as doubles, in the build's
// module order: no module is left out of the dumps. The rows' calls are
// small enough to work out by hand, so every build gives the same bits.
inline std::vector<Case> contractCases() {
  std::vector<Case> cases;
  for (const char *name : harness::buildModules) {
    const harness::ModuleContract *module = harness::contractNamed(name);
    if (module == nullptr) {
      continue;  // harness::registryAgrees reports it
    }
    Case c{caseName(*module, "contract"), module, exactEverywhere, {}};
    for (const harness::ArrayData &input : module->validInputs()) {
      c.inputs.push_back(Matrix{static_cast<int>(harness::rowCount(input)),
                                static_cast<int>(harness::columnCount(input)), input.values});
    }
    cases.push_back(c);
  }
  return cases;
}

struct ProfileCounts {
  int profiles, samples;
};

// profcost on whole-number points of a small-integer image of rows x cols,
// every sample an element, so exact everywhere: the image drawn first, then
// the counts (by counts()), the points and the reference.
template <class Counts>
inline Case wholeProfcostCase(Random &random, const std::string &kind, int rows, int cols,
                              Counts counts) {
  Matrix image{rows, cols, {}};
  for (int k = 0; k < rows * cols; ++k) {
    image.values.push_back(random.below(17) - 8);
  }
  const ProfileCounts n = counts();
  Matrix x{n.profiles, n.samples, {}}, y{n.profiles, n.samples, {}};
  for (int k = 0; k < n.profiles * n.samples; ++k) {
    x.values.push_back(1 + random.below(cols));
    y.values.push_back(1 + random.below(rows));
  }
  return {caseName(harness::profcostContract, kind),
          &harness::profcostContract,
          exactEverywhere,
          {x, y, positionValues(n.samples), scalarOf(1000 + random.below(n.samples)), image}};
}

// profcost on random profiles through a random image: up to eight profiles
// of 7 to 51 points, every point in the sampling domain, and a reference
// with a full mantissa, so that the deviations round too. Low-spread images
// (one case in three, by index) give many responses of similar size.
inline Case randomProfcostCase(Random &random, const std::string &kind, int index) {
  const int rows = 4 + random.below(30), cols = 4 + random.below(30);
  const int profiles = 1 + random.below(8);
  const int samples = 7 + random.below(45);
  Matrix x{profiles, samples, {}}, y{profiles, samples, {}};
  for (int k = 0; k < profiles * samples; ++k) {
    x.values.push_back(random.coordinate(cols));
    y.values.push_back(random.coordinate(rows));
  }
  const int spread = index % 3 == 0 ? 0 : 6;
  return {caseName(harness::profcostContract, kind),
          &harness::profcostContract,
          picksRoundedPerTerm,
          {x, y, positionValues(samples), scalarOf(std::fabs(random.mantissa(9, 10))),
           randomImage(random, rows, cols, -spread, spread)}};
}

inline std::vector<Case> precisionCases() {
  using harness::bisampleContract;
  using harness::limitxyContract;
  using harness::profcostContract;
  std::vector<Case> cases = contractCases();
  Random random{20240611};

  // bisample on whole-number coordinates: every weight is 1, every sample an
  // element; the borders included.
  for (int c = 0; c < 4; ++c) {
    const int rows = 1 + random.below(12);
    const int cols = 1 + random.below(12);
    Matrix x{1, 200, {}}, y{1, 200, {}};
    for (int k = 0; k < 200; ++k) {
      x.values.push_back(1 + random.below(cols));
      y.values.push_back(1 + random.below(rows));
    }
    cases.push_back({caseName(bisampleContract, "whole/" + std::to_string(c)),
                     &bisampleContract,
                     exactEverywhere,
                     {x, y, randomImage(random, rows, cols, -30, 30)}});
  }
  // bisample with dyadic weights (eighths) on small integers: every product
  // and partial sum is exact.
  for (int c = 0; c < 4; ++c) {
    const int rows = 2 + random.below(10), cols = 2 + random.below(10);
    Matrix image{rows, cols, {}};
    for (int k = 0; k < rows * cols; ++k) {
      image.values.push_back(random.below(129) - 64);
    }
    Matrix x{1, 300, {}}, y{1, 300, {}};
    for (int k = 0; k < 300; ++k) {
      // One draw per statement: the order of operands is unspecified.
      const int column = random.below(cols);
      const int columnEighths = random.below(8);
      const int row = random.below(rows);
      const int rowEighths = random.below(8);
      x.values.push_back(std::fmin(cols, 1 + column + columnEighths / 8.0));
      y.values.push_back(std::fmin(rows, 1 + row + rowEighths / 8.0));
    }
    cases.push_back({caseName(bisampleContract, "dyadic/" + std::to_string(c)),
                     &bisampleContract,
                     exactEverywhere,
                     {x, y, image}});
  }
  // bisample on random images and coordinates: full mantissas, mixed signs
  // (so that sums cancel) and a range of exponents.
  const int imageShapes[][2] = {{1, 2}, {2, 1}, {3, 5}, {8, 8}, {17, 11}, {40, 3}};
  for (int c = 0; c < 12; ++c) {
    const int rows = imageShapes[c % 6][0], cols = imageShapes[c % 6][1];
    const int points = 2000;
    Matrix x{40, points / 40, {}}, y{40, points / 40, {}};
    for (int k = 0; k < points; ++k) {
      x.values.push_back(random.coordinate(cols));
      y.values.push_back(random.coordinate(rows));
    }
    const int spread = c < 6 ? 2 : 40;
    cases.push_back({caseName(bisampleContract, "random/" + std::to_string(c)),
                     &bisampleContract,
                     samplesRoundedPerTerm,
                     {x, y, randomImage(random, rows, cols, -spread, spread)}});
  }
  // A signalling NaN element, sampled alone and blended.
  Matrix signallingImage{2, 3, {1.5, -2, 0, 4, 8, 0.25}};
  placeSignallingNaN(signallingImage, 2);
  cases.push_back({caseName(bisampleContract, "signalling"),
                   &bisampleContract,
                   signallingNaN,
                   {rowOf({2, 2.5, 1.5, 2}), rowOf({1, 1, 1, 1.75}), signallingImage}});

  // limitxy: clamping moves values, it computes none; NaN, infinities and
  // bounds below 1 included.
  for (int c = 0; c < 4; ++c) {
    Matrix x{25, 20, {}}, y{25, 20, {}};
    const double specials[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, 1.0};
    for (int k = 0; k < 500; ++k) {
      x.values.push_back(random.below(10) == 0 ? specials[random.below(6)]
                                               : random.mantissa(-3, 6));
      y.values.push_back(random.below(10) == 0 ? specials[random.below(6)]
                                               : random.mantissa(-3, 6));
    }
    const double bounds[] = {37.25, 0.5, HUGE_VAL, 1.0};
    cases.push_back({caseName(limitxyContract, "random/" + std::to_string(c)),
                     &limitxyContract,
                     exactEverywhere,
                     {x, y, scalarOf(bounds[c]), scalarOf(bounds[(c + 1) % 4])}});
  }
  Matrix signallingX = rowOf({0, 3, 0}), signallingY = rowOf({2, 0, -1});
  placeSignallingNaN(signallingX, 0);
  placeSignallingNaN(signallingX, 2);
  placeSignallingNaN(signallingY, 1);
  cases.push_back({caseName(limitxyContract, "signalling"),
                   &limitxyContract,
                   signallingNaN,
                   {signallingX, signallingY, scalarOf(10), scalarOf(0.5)}});

  // profcost on random profiles through random images.
  for (int c = 0; c < 300; ++c) {
    cases.push_back(randomProfcostCase(random, "random/" + std::to_string(c), c));
  }
  // profcost on mirrored steps: each profile reads a, b, 0, c, d at positions
  // 2-6 and d, c, 0, b, a at 8-12 (whole-number points, so the samples are
  // the elements), so the responses at 4 and 10 are equal in exact arithmetic
  // but round differently; which one wins may depend on the precision.
  for (int c = 0; c < 40; ++c) {
    const int profiles = 8, samples = 15;
    Matrix image{profiles, samples, std::vector<double>(profiles * samples, 0.0)};
    Matrix x{profiles, samples, {}}, y{profiles, samples, {}};
    for (int q = 0; q < profiles; ++q) {
      const double a = std::fabs(random.mantissa(0, 3)), b = std::fabs(random.mantissa(0, 3));
      const double cc = -std::fabs(random.mantissa(0, 3)), d = -std::fabs(random.mantissa(0, 3));
      const int at[] = {2, 3, 5, 6, 8, 9, 11, 12};
      const double values[] = {a, b, cc, d, d, cc, b, a};
      for (int t = 0; t < 8; ++t) {
        image.values[static_cast<size_t>(q + at[t] * profiles)] = values[t];
      }
    }
    for (int j = 0; j < samples; ++j) {
      for (int q = 0; q < profiles; ++q) {
        x.values.push_back(j + 1);
        y.values.push_back(q + 1);
      }
    }
    cases.push_back({caseName(profcostContract, "mirrored/" + std::to_string(c)),
                     &profcostContract,
                     picksRoundedPerTerm,
                     {x, y, positionValues(samples), scalarOf(1004), image}});
  }
  // profcost on whole-number points of a small-integer image: exact.
  for (int c = 0; c < 20; ++c) {
    cases.push_back(wholeProfcostCase(random, "whole/" + std::to_string(c), 6, 9, [&random] {
      return ProfileCounts{1 + random.below(8), 7 + random.below(20)};
    }));
  }
  // A signalling NaN in P that becomes the pick (the step at position 3).
  Matrix stepX{1, 7, {1, 2, 3, 4, 5, 6, 7}};
  Matrix stepP = positionValues(7);
  placeSignallingNaN(stepP, 3);
  cases.push_back(
      {caseName(profcostContract, "signalling"),
       &profcostContract,
       signallingNaN,
       {stepX, rowOf({1, 1, 1, 1, 1, 1, 1}), stepP, scalarOf(2), rowOf({0, 0, 0, 0, 1, 1, 1})}});

  // bisample within one pixel before the first row or column, at coordinates
  // of full precision from 2^-11 to 1/2: the distance 1 - x then needs more
  // bits than a double has, so it rounds when stored, but no more than the x87
  // unit has, so it rounds only there.
  for (int c = 0; c < 6; ++c) {
    const int rows = imageShapes[c][0], cols = imageShapes[c][1];
    const int points = 2000;
    Matrix x{40, points / 40, {}}, y{40, points / 40, {}};
    for (int k = 0; k < points; ++k) {
      const double fx = std::fabs(random.mantissa(-11, -2));
      const double fy = std::fabs(random.mantissa(-11, -2));
      x.values.push_back(random.below(2) == 0 ? fx : random.coordinate(cols));
      y.values.push_back(random.below(2) == 0 ? fy : random.coordinate(rows));
    }
    cases.push_back({caseName(bisampleContract, "border/" + std::to_string(c)),
                     &bisampleContract,
                     samplesRoundedPerTerm,
                     {x, y, randomImage(random, rows, cols, -2, 2)}});
  }
  // profcost where two responses differ by less than half a unit in the last
  // place: a spike of 2^e at position p gives 2^(e+1) at p - 1 and, with
  // -eps * 2^e at p + 3, 2^(e+1) (1 + eps / 2) at p + 1. Rounded they tie and
  // p - 1 wins; unrounded, p + 1 would. A small reference of full precision
  // makes every deviation round too.
  for (int c = 0; c < 20; ++c) {
    const int profiles = 8, samples = 15;
    Matrix image{profiles, samples, std::vector<double>(profiles * samples, 0.0)};
    Matrix x{profiles, samples, {}}, y{profiles, samples, {}};
    for (int q = 0; q < profiles; ++q) {
      const int p = 4 + random.below(4);
      const double spike = std::ldexp(1.0, random.below(7) - 3);
      image.values[static_cast<size_t>(q + p * profiles)] = spike;
      image.values[static_cast<size_t>(q + (p + 3) * profiles)] =
          -std::ldexp(spike, -53 - random.below(9));
    }
    for (int j = 0; j < samples; ++j) {
      for (int q = 0; q < profiles; ++q) {
        x.values.push_back(j + 1);
        y.values.push_back(q + 1);
      }
    }
    cases.push_back(
        {caseName(profcostContract, "tied/" + std::to_string(c)),
         &profcostContract,
         picksRoundedPerTerm,
         {x, y, positionValues(samples), scalarOf(std::fabs(random.mantissa(-8, -2))), image}});
  }
  // The profcost cases above ask for COST and PICKS only, as they did before
  // AT, so that their lines of a dump stay as they were.
  for (Case &c : cases) {
    if (c.module == &profcostContract) {
      c.outputs = 2;
    }
  }
  // profcost on more profiles than one block of 8, with AT: whole-number
  // points of a small-integer image, so exact everywhere.
  for (int c = 0; c < 8; ++c) {
    const int manyProfiles[] = {9, 17, 48, 200};
    cases.push_back(
        wholeProfcostCase(random, "many/" + std::to_string(c), 12, 40, [&random, &manyProfiles, c] {
          return ProfileCounts{manyProfiles[c % 4], 7 + random.below(45)};
        }));
  }
  // Every profcost case above asks for COST, PICKS and AT at most, as it did
  // before STRENGTH, so that its line of a dump stays as it was.
  for (Case &c : cases) {
    if (c.module == &profcostContract && c.outputs == 0) {
      c.outputs = 3;
    }
  }
  // STRENGTH, the response at each pick: random profiles as above, where the
  // responses round differently at 64-bit x87 precision, then whole-number
  // ones of up to several blocks, exact everywhere.
  for (int c = 0; c < 40; ++c) {
    Case strength = randomProfcostCase(random, "strength/random/" + std::to_string(c), c);
    strength.outputs = 4;
    cases.push_back(strength);
  }
  for (int c = 0; c < 8; ++c) {
    const int profileCounts[] = {3, 8, 17, 48};
    Case strength = wholeProfcostCase(
        random, "strength/whole/" + std::to_string(c), 12, 40, [&random, &profileCounts, c] {
          return ProfileCounts{profileCounts[c % 4], 7 + random.below(45)};
        });
    strength.outputs = 4;
    cases.push_back(strength);
  }
  return cases;
}

// FNV-1a over the bits of every input, so that a dump can be matched to the
// inputs the comparison regenerates.
inline std::uint64_t inputHash(const Case &c) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const Matrix &m : c.inputs) {
    const std::uint64_t words[] = {static_cast<std::uint64_t>(m.rows),
                                   static_cast<std::uint64_t>(m.cols)};
    for (std::uint64_t w : words) {
      hash = (hash ^ w) * 0x100000001b3ULL;
    }
    for (size_t k = 0; k < m.values.size(); ++k) {
      std::uint64_t bits;  // copied as bits, not through the x87 unit
      std::memcpy(&bits, &m.values[k], sizeof bits);
      hash = (hash ^ bits) * 0x100000001b3ULL;
    }
  }
  return hash;
}

}  // namespace precision

#endif
