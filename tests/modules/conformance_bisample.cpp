// Conformance cases of bisample with results worked out by hand, beside the ones
// conformance.cpp derives from the contract table.
#include <vector>

#include "conformance_framework.h"

namespace {

using namespace conformance;
using harness::bisampleContract;

void bisampleResults() {
  // The output takes X's shape; Y pairs with X in storage order whatever its
  // own shape; a NaN coordinate gives +0.0.
  const std::vector<const mxArray *> in = {matrix(2, 3, {1, 2, 1.5, NaN, 2, 1}),
                                           matrix(3, 2, {2, 1, 1.5, 1, 1, NaN}), image2x2()};
  Call call = invoke(entryOf(bisampleContract), 1, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 2, 3));
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {3, 2, 2.5, 0.0, 2, 0.0}));
  }
  release(call);
  release(in);
}

void bisampleEmpty() {
  // Nothing is read for an empty X, so the other inputs may be empty too.
  const size_t shapes[][2] = {{0, 3}, {4, 0}, {0, 0}};
  for (const auto &shape : shapes) {
    const std::vector<const mxArray *> in = {matrix(shape[0], shape[1], {}), empty(), empty()};
    Call call = invoke(entryOf(bisampleContract), 1, in);
    CHECK(!call.raised && hasShape(call.outputs[0], shape[0], shape[1]));
    release(call);
    release(in);
  }
}

void bisampleComplexInput() {
  // Only the real part is read; the output is real.
  mxArray *x = testhostNewArray(testhostDouble, 1, 2, testhostComplex);
  mxGetPr(x)[0] = 1.5;
  mxGetPr(x)[1] = 2;
  testhostImaginary(x)[0] = 100;
  testhostImaginary(x)[1] = NaN;
  const std::vector<const mxArray *> in = {x, row({1.5, 1}), image2x2()};
  Call call = invoke(entryOf(bisampleContract), 0, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 1, 2));
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {2.5, 2}));
    CHECK(testhostImaginary(call.outputs[0]) == nullptr);
  }
  release(call);
  release(in);
}

const HandCases cases = {
    {"bisample: results, shape of X, NaN gives +0", bisampleResults},
    {"bisample: empty X", bisampleEmpty},
    {"bisample: complex input, real part only", bisampleComplexInput},
};

}  // namespace
