// Conformance cases of profcost with results worked out by hand, beside the ones
// conformance.cpp derives from the contract table.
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

const HandCases cases = {
    {"profcost: the cost with or without the picks", costWithOrWithoutPicks},
    {"profcost: three profiles, rows past M stay 0", profcostThreeProfiles},
    {"profcost: no profile or too short to search", profcostWithoutPicks},
};

}  // namespace
