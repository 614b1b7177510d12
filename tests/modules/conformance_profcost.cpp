// Conformance cases of profcost with results worked out by hand, beside the ones
// conformance.cpp derives from the contract table.
#include <cmath>
#include <cstdint>
#include <vector>

#include "conformance_framework.h"

namespace {

using namespace conformance;
using harness::profcostContract;

// The cost is the same whether the picks are returned or not; with one
// output asked for, one slot is written.
void costWithOrWithoutPicks() {
  std::vector<double> x(7), y(7, 1), ramp = {0, 0, 0, 0, 1, 1, 1};
  for (int j = 0; j < 7; ++j) {
    x[j] = j + 1;
  }
  std::vector<const mxArray *> in = {row(x), row(y), row({10, 20, 30, 40}), scalar(1), row(ramp)};
  Call both = invoke(entryOf(profcostContract), 2, in);
  Call costOnly = invoke(entryOf(profcostContract), 1, in);
  CHECK(!both.raised && !costOnly.raised && costOnly.outputs.size() == 1);
  if (!both.raised && !costOnly.raised) {
    CHECK(sameBits(values(both.outputs[0]), {39.0 * 39.0}));
    CHECK(sameBits(values(costOnly.outputs[0]), values(both.outputs[0])));
  }
  release(both);
  release(costOnly);
  release(in);
}

void profcostThreeProfiles() {
  // Three profiles across a step image, each with its edge at another
  // position: rows 1 to 3 of the picks hold them, rows 4 to 8 stay 0.
  const int n = 11;
  const int rows = 3;
  std::vector<double> image(rows * n), x(rows * n), y(rows * n), p(n);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < n; ++c) {
      image[r + c * rows] = c >= 4 + r ? 1.0 : 0.0;
      x[r + c * rows] = c + 1;
      y[r + c * rows] = r + 1;
    }
  }
  for (int j = 0; j < n; ++j) {
    p[j] = 0.5 * j;
  }
  const std::vector<const mxArray *> in = {matrix(rows, n, x), matrix(rows, n, y), row(p),
                                           scalar(2), matrix(rows, n, image)};
  Call call = invoke(entryOf(profcostContract), 2, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 1, 1) && hasShape(call.outputs[1], 8, 1));
  if (!call.raised) {
    // A step between samples 3 + r and 4 + r peaks first at position 3 + r.
    CHECK(sameBits(values(call.outputs[1]), {1.5, 2, 2.5, 0, 0, 0, 0, 0}));
    CHECK(sameBits(values(call.outputs[0]), {0.25 + 0 + 0.25}));
  }
  release(call);
  release(in);
}

void profcostStrengths() {
  // Steps of heights 1, 2.5 and -4 (a fall) at different positions, and a
  // flat fourth profile: a step of height h between samples k and k + 1
  // responds 3|h| at k, the pick, so STRENGTH is 3, 7.5 and 12, then 0 for
  // the flat profile and the rows past M. The first three outputs are those
  // of a call that asks for three.
  const int n = 11;
  const int rows = 4;
  const double heights[rows] = {1, 2.5, -4, 0};
  std::vector<double> image(rows * n), x(rows * n), y(rows * n), p(n);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < n; ++c) {
      image[r + c * rows] = c >= 4 + r ? heights[r] : 0.0;
      x[r + c * rows] = c + 1;
      y[r + c * rows] = r + 1;
    }
  }
  for (int j = 0; j < n; ++j) {
    p[j] = 0.5 * j;
  }
  const std::vector<const mxArray *> in = {matrix(rows, n, x), matrix(rows, n, y), row(p),
                                           scalar(2), matrix(rows, n, image)};
  Call four = invoke(entryOf(profcostContract), 4, in);
  Call three = invoke(entryOf(profcostContract), 3, in);
  CHECK(!four.raised && !three.raised && four.outputs.size() == 4);
  if (!four.raised && !three.raised) {
    CHECK(hasShape(four.outputs[3], 8, 1));
    CHECK(sameBits(values(four.outputs[3]), {3, 7.5, 12, 0, 0, 0, 0, 0}));
    CHECK(sameBits(values(four.outputs[2]), {4, 5, 6, 0, 0, 0, 0, 0}));
    for (size_t o = 0; o < 3; ++o) {
      CHECK(sameBits(values(four.outputs[o]), values(three.outputs[o])));
    }
  }
  release(four);
  release(three);
  release(in);
}

void profcostWithoutPicks() {
  // No profile, or profiles too short to search: every pick 0, and each
  // profile adds ref^2. With no profile nothing but X is read.
  struct Case {
    size_t m, n;
    double cost;
  };
  const Case cases[] = {{0, 0, 0}, {0, 7, 0}, {3, 6, 3 * 6.25}, {2, 0, 2 * 6.25}};
  for (const Case &c : cases) {
    std::vector<double> ones(c.m * c.n, 1.0);
    const bool none = c.m == 0;
    const std::vector<const mxArray *> in = {
        matrix(c.m, c.n, ones), none ? empty() : matrix(c.m, c.n, ones), none ? empty() : row({1}),
        none ? empty() : scalar(-2.5), none ? empty() : image2x2()};
    Call call = invoke(entryOf(profcostContract), 2, in);
    CHECK(!call.raised && hasShape(call.outputs[0], 1, 1) && hasShape(call.outputs[1], 8, 1));
    if (!call.raised) {
      CHECK(sameBits(values(call.outputs[0]), {c.cost}));
      CHECK(sameBits(values(call.outputs[1]), std::vector<double>(8, 0.0)));
    }
    release(call);
    release(in);
  }
}

// The most profiles X can hold, 2^31 - 1 of no sample, for the cost alone:
// each adds ref^2, exact in every partial sum, and the last block of profiles
// ends at the largest 32-bit count.
void profcostMostProfiles() {
  const size_t m = INT32_MAX;
  const double ref = 1.5;
  const std::vector<const mxArray *> in = {matrix(m, 0, {}), empty(), empty(), scalar(ref),
                                           scalar(1)};
  Call call = invoke(entryOf(profcostContract), 1, in);
  CHECK(!call.raised && call.outputs.size() == 1);
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {static_cast<double>(m) * (ref * ref)}));
  }
  release(call);
  release(in);
}

// Inputs of m profiles of n points across an image of steps, with points
// between pixels and outside the image, every seventh profile flat (outside
// the image, so no pick), and P of n - 3 values, some of them 0.
std::vector<harness::ArrayData> manyProfiles(size_t m, size_t n) {
  const size_t rows = 24, cols = 60;
  std::vector<double> image(rows * cols), x(m * n), y(m * n), p(n >= 3 ? n - 3 : 0);
  std::uint64_t state = 12345 + m * 977 + n;
  const auto next = [&state]() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      image[r + c * rows] = c > 10 + 2 * r ? 3.0 : next() < 0.1 ? 1.0 : 0.0;
    }
  }
  for (size_t q = 0; q < m; ++q) {
    const bool flat = q % 7 == 6;
    const double row = flat ? -5.0 : 1 + std::floor(next() * rows * 2) / 2;
    for (size_t j = 0; j < n; ++j) {
      x[q + j * m] = 1 + j * (cols - 1.0) / (n < 2 ? 1 : n - 1) + (next() - 0.5) * 0.5;
      y[q + j * m] = row + (!flat && next() < 0.05 ? 40 * (next() - 0.5) : 0.0);
    }
  }
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = std::floor(next() * 9) - 4;
  }
  return {harness::doubles(m, n, x), harness::doubles(m, n, y), harness::rowOf(p),
          harness::scalarOf(0.75), harness::doubles(rows, cols, image)};
}

const size_t strengthOutput = 3;  // STRENGTH, after COST, PICKS and AT

// STRENGTH against this program's rule. Its samples round term by term in
// the module but may not here when the x87 unit holds 64 bits, so there it
// may differ in the last places (precision_compare judges it against a model
// of the unit); it is still above 0 exactly where the rule's is.
bool sameStrengths(const std::vector<double> &got, const std::vector<double> &expected) {
  if (currentX87PrecisionBits() != 64 || got.size() != expected.size()) {
    return sameBits(got, expected);
  }
  for (size_t k = 0; k < got.size(); ++k) {
    if ((got[k] > 0) != (expected[k] > 0) ||
        std::fabs(got[k] - expected[k]) > 0x1p-40 * std::fabs(expected[k])) {
      return false;
    }
  }
  return true;
}

// The module's call on these inputs, its inputs made and released here.
Call callOn(int nlhs, const std::vector<harness::ArrayData> &inputs) {
  const std::vector<mxArray *> made = harness::makeArrays(inputs);
  const std::vector<const mxArray *> in(made.begin(), made.end());
  Call call = invoke(entryOf(profcostContract), nlhs, in);
  release(in);
  return call;
}

// Any number of profiles: every output as the rule gives it profile by
// profile (the contract's reference), for each nlhs, with the length limit
// on either side; and the same picks, bit for bit, as calls on the profiles
// in groups of 8 concatenated, the cost summed in order over all of them.
void profcostManyProfiles() {
  for (size_t m : {9, 16, 17, 48, 200}) {
    for (size_t n : {7, 41, 51, 52}) {
      const std::vector<harness::ArrayData> inputs = manyProfiles(m, n);
      for (int nlhs = 1; nlhs <= 4; ++nlhs) {
        Call call = callOn(nlhs, inputs);
        if (n > 51) {
          CHECK(call.raised && call.errorId == "profcost:tooManySamples");
        } else {
          const harness::Outputs expected = profcostContract.reference(inputs, nlhs);
          CHECK(!call.raised && call.outputs.size() == expected.size());
          for (size_t o = 0; !call.raised && o < call.outputs.size(); ++o) {
            CHECK(hasShape(call.outputs[o], expected[o].size(), 1));
            CHECK(o == strengthOutput ? sameStrengths(values(call.outputs[o]), expected[o])
                                      : sameBits(values(call.outputs[o]), expected[o]));
          }
        }
        release(call);
      }
      if (n > 51) {
        continue;
      }
      Call whole = callOn(4, inputs);
      CHECK(!whole.raised && hasShape(whole.outputs[1], m, 1) && hasShape(whole.outputs[2], m, 1) &&
            hasShape(whole.outputs[3], m, 1));
      std::vector<double> grouped;
      for (size_t first = 0; first < m; first += 8) {
        const size_t count = m - first < 8 ? m - first : 8;
        std::vector<harness::ArrayData> group = inputs;
        for (int k : {0, 1}) {
          group[k] = harness::doubles(count, n, std::vector<double>(count * n));
          for (size_t j = 0; j < n; ++j) {
            for (size_t q = 0; q < count; ++q) {
              group[k].values[q + j * count] = inputs[k].values[first + q + j * m];
            }
          }
        }
        Call call = callOn(2, group);
        CHECK(!call.raised && hasShape(call.outputs[1], 8, 1));
        if (!call.raised) {
          const std::vector<double> picks = values(call.outputs[1]);
          grouped.insert(grouped.end(), picks.begin(), picks.begin() + count);
        }
        release(call);
      }
      double cost = 0;
      for (double pick : grouped) {
        const double deviation = pick - inputs[3].values[0];
        cost = cost + deviation * deviation;
      }
      if (!whole.raised) {
        CHECK(sameBits(values(whole.outputs[1]), grouped));
        CHECK(sameBits(values(whole.outputs[0]), {cost}));
        // AT: P(AT) is the pick wherever AT > 0, and some profiles have none;
        // STRENGTH is above 0 exactly there.
        const std::vector<double> at = values(whole.outputs[2]);
        const std::vector<double> strength = values(whole.outputs[3]);
        size_t picked = 0;
        for (size_t q = 0; q < m; ++q) {
          CHECK((at[q] > 0) == (strength[q] > 0));
          if (at[q] > 0) {
            ++picked;
            CHECK(sameBits({inputs[2].values[static_cast<size_t>(at[q]) - 1]}, {grouped[q]}));
          }
        }
        CHECK(n < 7 || (picked > 0 && picked < m));
      }
      release(whole);
    }
  }
}

const HandCases cases = {
    {"profcost: the cost with or without the picks", costWithOrWithoutPicks},
    {"profcost: three profiles, rows past M stay 0", profcostThreeProfiles},
    {"profcost: no profile or too short to search", profcostWithoutPicks},
    {"profcost: STRENGTH is the response at each pick", profcostStrengths},
    {"profcost: any number of profiles, as groups of 8", profcostManyProfiles},
    {"profcost: 2^31 - 1 profiles, the cost alone", profcostMostProfiles},
};

}  // namespace
