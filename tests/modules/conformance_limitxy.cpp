// Conformance cases of limitxy with results worked out by hand, beside the ones
// conformance.cpp derives from the contract table.
#include <vector>

#include "conformance_framework.h"

namespace {

using namespace conformance;
using harness::limitxyContract;

void limitxyResults() {
  const std::vector<const mxArray *> in = {matrix(2, 3, {-Inf, 0.5, 1, 2.5, 3, Inf}),
                                           matrix(3, 2, {NaN, 0, 2, 2.5, Inf, 1}), scalar(3),
                                           scalar(2)};
  Call call = invoke(entryOf(limitxyContract), 2, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 2, 3) && hasShape(call.outputs[1], 2, 3));
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {1, 1, 1, 2.5, 3, 3}));
    CHECK(sameBits(values(call.outputs[1]), {NaN, 1, 2, 2, 2, 1}));
  }
  release(call);
  release(in);
}

void limitxySameArrayAsXAndY() {
  mxArray *xy = row({0, 1.5, 2.5, 4});
  const std::vector<const mxArray *> in = {xy, xy, scalar(3), scalar(2)};
  Call call = invoke(entryOf(limitxyContract), 2, in);
  CHECK(!call.raised);
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {1, 1.5, 2.5, 3}));
    CHECK(sameBits(values(call.outputs[1]), {1, 1.5, 2, 2}));
  }
  release(call);
  release({xy, in[2], in[3]});
}

void limitxyEmpty() {
  const std::vector<const mxArray *> in = {matrix(0, 5, {}), empty(), empty(), empty()};
  Call call = invoke(entryOf(limitxyContract), 2, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 0, 5) && hasShape(call.outputs[1], 0, 5));
  release(call);
  release(in);
}

// One output asked for: the host may give one slot, so only one is written,
// with the same values as in a two-output call.
void limitxySingleOutput() {
  for (int nlhs = 0; nlhs <= 1; ++nlhs) {
    std::vector<const mxArray *> in = {row({0, 2.5, 9}), row({0, 2.5, 9}), scalar(3), scalar(2)};
    Call call = invoke(entryOf(limitxyContract), nlhs, in);
    CHECK(!call.raised && call.outputs.size() == 1 && hasShape(call.outputs[0], 1, 3));
    if (!call.raised) {
      CHECK(sameBits(values(call.outputs[0]), {1, 2.5, 3}));
    }
    release(call);
    release(in);
  }
}

const HandCases cases = {
    {"limitxy: results", limitxyResults},
    {"limitxy: one array as X and Y", limitxySameArrayAsXAndY},
    {"limitxy: empty X", limitxyEmpty},
    {"limitxy: one output asked for, one slot written", limitxySingleOutput},
};

}  // namespace
