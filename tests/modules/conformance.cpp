// Module conformance: loads each built module file by name into the test host,
// as the real host does, and checks what crosses the boundary: the host calls
// of a valid call and their order, outputs and their shapes, untouched inputs
// and output slots, and an identified error for every misfit. What each module
// promises comes from its row in the contract table (tests/harness/contracts.h);
// the cases below derive their calls and expected outcomes from it, beside
// cases with results worked out by hand.
//
// Usage: module_conformance <module-dir> <suffix> [53|64], e.g. build/modules .mexa64;
// the last sets the x87 precision before every call (32-bit Windows hosts).
// Plain C++ without a test framework, so that it builds for every target.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "conformance_framework.h"

namespace {

using namespace conformance;
using harness::ArrayData;
using harness::bisampleContract;
using harness::limitxyContract;
using harness::ModuleContract;
using harness::moduleContracts;
using harness::profcostContract;

const double nan = NaN;
const double inf = Inf;

mxArray *matrix(size_t m, size_t n, const std::vector<double> &values) {
  return testhostNewDouble(m, n, values.empty() ? nullptr : values.data());
}

mxArray *row(const std::vector<double> &values) { return matrix(1, values.size(), values); }

mxArray *scalar(double value) { return matrix(1, 1, {value}); }

mxArray *empty() { return matrix(0, 0, {}); }

// The 2 x 2 image with rows (1, 2) and (3, 4).
mxArray *image2x2() { return matrix(2, 2, {1, 3, 2, 4}); }

std::vector<const mxArray *> arraysOf(const std::vector<ArrayData> &inputs) {
  const std::vector<mxArray *> made = harness::makeArrays(inputs);
  return std::vector<const mxArray *>(made.begin(), made.end());
}

// --- host calls of a valid call --------------------------------------------

// The module's valid call with every input but X transposed, so that an
// output shaped after another input shows: the queries of the inputs whose
// shapes the module needs, each output made for this nlhs created in order,
// then the data of the outputs and of the inputs, in order. Every nlhs up to
// the module's outputs, so an output added later leaves the calls that do
// not ask for it as they were.
void hostCallsOfAValidCall() {
  for (const ModuleContract *module : moduleContracts) {
    std::vector<ArrayData> data = module->validInputs();
    for (size_t k = 1; k < data.size(); ++k) {
      std::swap(data[k].dims[0], data[k].dims[1]);
    }
    const std::vector<const mxArray *> in = arraysOf(data);
    for (int nlhs = 0; nlhs <= static_cast<int>(module->outputs.size()); ++nlhs) {
      Call call = invoke(entryOf(*module), nlhs, in);
      CHECK(!call.raised);
      const size_t made = static_cast<size_t>(harness::outputsMade(nlhs, module->outputs.size()));
      std::vector<Expected> expected;
      for (int k : module->shapeQueries) {
        expected.push_back(query("mxGetM", in[static_cast<size_t>(k)]));
        expected.push_back(query("mxGetN", in[static_cast<size_t>(k)]));
      }
      for (size_t o = 0; o < made; ++o) {
        expected.push_back(
            create(static_cast<long long>(harness::outputRows(*module, o, data)),
                   static_cast<long long>(harness::outputColumns(*module, o, data))));
      }
      for (size_t o = 0; o < made; ++o) {
        expected.push_back(dataOfOutput(static_cast<long long>(o)));
      }
      for (size_t k = 0; k < in.size(); ++k) {
        expected.push_back(dataOf(harness::dataFunction(data[k]), in[k]));
      }
      const int before = failedChecks;
      checkHostCalls(expected, call);
      if (failedChecks != before) {
        std::printf("    in %s, nlhs %d\n", module->name, nlhs);
      }
      release(call);
    }
    release(in);
  }
}

// --- results ---------------------------------------------------------------

void bisampleResults() {
  // The output takes X's shape; Y pairs with X in storage order whatever its
  // own shape; a NaN coordinate gives +0.0.
  const std::vector<const mxArray *> in = {matrix(2, 3, {1, 2, 1.5, nan, 2, 1}),
                                           matrix(3, 2, {2, 1, 1.5, 1, 1, nan}), image2x2()};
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
  testhostImaginary(x)[1] = nan;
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

void limitxyResults() {
  const std::vector<const mxArray *> in = {matrix(2, 3, {-inf, 0.5, 1, 2.5, 3, inf}),
                                           matrix(3, 2, {nan, 0, 2, 2.5, inf, 1}), scalar(3),
                                           scalar(2)};
  Call call = invoke(entryOf(limitxyContract), 2, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 2, 3) && hasShape(call.outputs[1], 2, 3));
  if (!call.raised) {
    CHECK(sameBits(values(call.outputs[0]), {1, 1, 1, 2.5, 3, 3}));
    CHECK(sameBits(values(call.outputs[1]), {nan, 1, 2, 2, 2, 1}));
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
void singleOutputCalls() {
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
  // The cost does not depend on whether the picks are returned.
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

// --- outcomes the contract gives -------------------------------------------

// An output has the contract's rows and columns; one of more than two
// dimensions has exactly those of the input it is shaped after.
bool hasContractShape(const ModuleContract &module, size_t o, const std::vector<ArrayData> &inputs,
                      const mxArray *output) {
  if (!hasShape(output, harness::outputRows(module, o, inputs),
                harness::outputColumns(module, o, inputs))) {
    return false;
  }
  const int shapeOf = module.outputs[o].shapeOf;
  const size_t ndims = static_cast<size_t>(mxGetNumberOfDimensions(output));
  if (ndims <= 2) {
    return true;
  }
  if (shapeOf == harness::noInput || ndims != inputs[static_cast<size_t>(shapeOf)].dims.size()) {
    return false;
  }
  const mwSize *dims = mxGetDimensions(output);
  for (size_t d = 0; d < ndims; ++d) {
    if (static_cast<size_t>(dims[d]) != inputs[static_cast<size_t>(shapeOf)].dims[d]) {
      return false;
    }
  }
  return true;
}

bool sameOutput(const harness::OutputContract &output, const std::vector<double> &got,
                const std::vector<double> &expected) {
  if (output.nanPayloadKept || got.size() != expected.size()) {
    return sameBits(got, expected);
  }
  for (size_t k = 0; k < got.size(); ++k) {
    if (!sameResult(got[k], expected[k])) {
      return false;
    }
  }
  return true;
}

// Calls the module with the inputs and checks the outcome the contract gives:
// the first reason it lists, raised with a message, the host still usable
// after; or, for a valid call, every output in its shape with the values of
// the rule.
// Calls made, and of them refused ones, for the closing summary.
int outcomeCalls = 0;
int refusedCalls = 0;

void expectOutcome(const ModuleContract &module, int nlhs, const std::vector<ArrayData> &inputs,
                   const std::string &what) {
  const std::vector<std::string> reasons = harness::expectedReasons(module, nlhs, inputs);
  ++outcomeCalls;
  refusedCalls += reasons.empty() ? 0 : 1;
  const std::vector<const mxArray *> in = arraysOf(inputs);
  Call call = invoke(entryOf(module), nlhs, in);
  if (!reasons.empty()) {
    const std::string expected = harness::identifier(module, reasons[0]);
    CHECK(call.raised && call.errorId == expected);
    if (!call.raised || call.errorId != expected) {
      std::printf("    %s, %s: got \"%s\", expected %s\n", module.name, what.c_str(),
                  call.errorId.c_str(), expected.c_str());
    }
    if (call.raised) {
      // The message says what was wrong; the host adds the function's name.
      CHECK(std::strlen(testhostErrorMessage()) > 10);
      CHECK(std::strncmp(testhostErrorMessage(), module.name, std::strlen(module.name)) != 0);
    }
    release(call);
    release(in);

    // The host stays usable: a valid call right after works.
    const std::vector<const mxArray *> valid = arraysOf(module.validInputs());
    Call after = invoke(entryOf(module), 1, valid);
    CHECK(!after.raised && after.outputs[0] != nullptr);
    release(after);
    release(valid);
    return;
  }
  CHECK(!call.raised);
  if (call.raised) {
    std::printf("    %s, %s: raised %s\n", module.name, what.c_str(), call.errorId.c_str());
  } else {
    const harness::Outputs expected = module.reference(inputs, nlhs);
    CHECK(call.outputs.size() == expected.size());
    for (size_t o = 0; o < call.outputs.size() && o < expected.size(); ++o) {
      const bool shaped = hasContractShape(module, o, inputs, call.outputs[o]);
      CHECK(shaped);
      if (shaped) {
        const bool same = sameOutput(module.outputs[o], values(call.outputs[o]), expected[o]);
        CHECK(same);
        if (!same) {
          std::printf("    %s, %s: output %s differs from the rule\n", module.name, what.c_str(),
                      module.outputs[o].name);
        }
      }
    }
  }
  release(call);
  release(in);
}

void validCallsGiveTheRule() {
  for (const ModuleContract *module : moduleContracts) {
    for (int nlhs = 0; nlhs <= static_cast<int>(module->outputs.size()); ++nlhs) {
      expectOutcome(*module, nlhs, module->validInputs(),
                    "valid inputs, nlhs " + std::to_string(nlhs));
    }
  }
}

// Inputs of m profiles of n points across an image of steps, with points
// between pixels and outside the image, every seventh profile flat (outside
// the image, so no pick), and P of n - 3 values, some of them 0.
std::vector<ArrayData> manyProfiles(size_t m, size_t n) {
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

// Any number of profiles: every output as the rule gives it profile by
// profile (the contract's reference), for each nlhs, with the length limit
// on either side; and the same picks, bit for bit, as calls on the profiles
// in groups of 8 concatenated, the cost summed in order over all of them.
void profcostManyProfiles() {
  for (size_t m : {9, 16, 17, 48, 200}) {
    for (size_t n : {7, 41, 51, 52}) {
      const std::vector<ArrayData> inputs = manyProfiles(m, n);
      for (int nlhs = 1; nlhs <= 3; ++nlhs) {
        expectOutcome(profcostContract, nlhs, inputs,
                      std::to_string(m) + " x " + std::to_string(n) + " profiles, nlhs " +
                          std::to_string(nlhs));
      }
      if (n > 51) {
        continue;
      }
      const std::vector<const mxArray *> in = arraysOf(inputs);
      Call whole = invoke(entryOf(profcostContract), 3, in);
      CHECK(!whole.raised && hasShape(whole.outputs[1], m, 1) && hasShape(whole.outputs[2], m, 1));
      std::vector<double> grouped;
      for (size_t first = 0; first < m; first += 8) {
        const size_t count = m - first < 8 ? m - first : 8;
        std::vector<ArrayData> group = inputs;
        for (int k : {0, 1}) {
          group[k] = harness::doubles(count, n, std::vector<double>(count * n));
          for (size_t j = 0; j < n; ++j) {
            for (size_t q = 0; q < count; ++q) {
              group[k].values[q + j * count] = inputs[k].values[first + q + j * m];
            }
          }
        }
        const std::vector<const mxArray *> groupIn = arraysOf(group);
        Call call = invoke(entryOf(profcostContract), 2, groupIn);
        CHECK(!call.raised && hasShape(call.outputs[1], 8, 1));
        if (!call.raised) {
          const std::vector<double> picks = values(call.outputs[1]);
          grouped.insert(grouped.end(), picks.begin(), picks.begin() + count);
        }
        release(call);
        release(groupIn);
      }
      double cost = 0;
      for (double pick : grouped) {
        const double deviation = pick - inputs[3].values[0];
        cost = cost + deviation * deviation;
      }
      if (!whole.raised) {
        CHECK(sameBits(values(whole.outputs[1]), grouped));
        CHECK(sameBits(values(whole.outputs[0]), {cost}));
        // AT: P(AT) is the pick wherever AT > 0, and some profiles have none.
        const std::vector<double> at = values(whole.outputs[2]);
        size_t picked = 0;
        for (size_t q = 0; q < m; ++q) {
          if (at[q] > 0) {
            ++picked;
            CHECK(sameBits({inputs[2].values[static_cast<size_t>(at[q]) - 1]}, {grouped[q]}));
          }
        }
        CHECK(n < 7 || (picked > 0 && picked < m));
      }
      release(whole);
      release(in);
    }
  }
}

// --- misfits ---------------------------------------------------------------

ArrayData arrayOf(testhostClass cls, size_t m, size_t n, int flags) {
  ArrayData a;
  a.cls = cls;
  a.flags = flags;
  a.dims = {m, n};
  if (!(flags & testhostNoData) && harness::numericClass(cls) != nullptr) {
    a.values.assign(m * n, 0.0);
  }
  return a;
}

// Wrong argument counts, and every input in every class, sparse, too large
// for 32-bit positions, and with more than two dimensions.
void everyArgumentMisfit() {
  const size_t huge = size_t{1} << 31;
  for (const ModuleContract *module : moduleContracts) {
    const std::vector<ArrayData> valid = module->validInputs();
    const int outputs = static_cast<int>(module->outputs.size());
    expectOutcome(*module, 1, {}, "no inputs");
    expectOutcome(*module, 1, std::vector<ArrayData>(valid.begin(), valid.end() - 1),
                  "one input too few");
    std::vector<ArrayData> more = valid;
    more.push_back(harness::scalarOf(1));
    expectOutcome(*module, 1, more, "one input too many");
    expectOutcome(*module, outputs + 1, valid, "one output too many");

    for (size_t k = 0; k < valid.size(); ++k) {
      const std::string input = module->inputs[k].name;
      std::vector<ArrayData> in = valid;
      for (int cls = 0; cls < testhostClassCount; ++cls) {
        if (!harness::accepts(module->inputs[k], static_cast<testhostClass>(cls))) {
          in[k] = arrayOf(static_cast<testhostClass>(cls), 1, 7, 0);
          expectOutcome(*module, 1, in, input + " of another class");
        }
      }
      in[k] = arrayOf(testhostLogical, 1, 7, testhostSparse);
      expectOutcome(*module, 1, in, input + " sparse logical");
      in[k] = arrayOf(testhostDouble, 1, 7, testhostSparse);
      expectOutcome(*module, 1, in, input + " sparse double");
      in[k] = arrayOf(testhostDouble, huge, 1, testhostNoData);
      expectOutcome(*module, 1, in, input + " of 2^31 rows");
      in[k] = arrayOf(testhostDouble, 0, huge, testhostNoData);
      expectOutcome(*module, 1, in, input + " of 0 x 2^31");
      // The same rows and columns as the host counts them, in three dimensions.
      if (harness::columnCount(valid[k]) >= 2) {
        in[k] = valid[k];
        in[k].dims = {harness::rowCount(valid[k]), 1, harness::columnCount(valid[k])};
        expectOutcome(*module, outputs, in, input + " in three dimensions");
      }
    }
  }
}

// Every class an input accepts besides double gives the outputs of the same
// values as doubles.
void acceptedClasses() {
  for (const ModuleContract *module : moduleContracts) {
    const std::vector<ArrayData> valid = module->validInputs();
    for (size_t k = 0; k < valid.size(); ++k) {
      for (testhostClass cls : module->inputs[k].classes) {
        if (cls != testhostDouble) {
          std::vector<ArrayData> in = valid;
          in[k] = harness::inClass(valid[k], cls);
          expectOutcome(*module, static_cast<int>(module->outputs.size()), in,
                        std::string(module->inputs[k].name) + " of an accepted class");
        }
      }
    }
  }
}

// Sets a count of an input, keeping what it can of its shape, with values
// cycled from the valid input's.
void setCount(std::vector<ArrayData> &inputs, harness::Count count, size_t n,
              const std::vector<ArrayData> &valid) {
  ArrayData &a = inputs[static_cast<size_t>(count.input)];
  const size_t rows = harness::rowCount(a);
  const size_t cols = harness::columnCount(a);
  switch (count.measure) {
    case harness::rowsOf:
      a.dims = {n, cols};
      break;
    case harness::columnsOf:
      a.dims = {rows, n};
      break;
    default:
      if (rows >= 1 && n % rows == 0) {
        a.dims = {rows, n / rows};
      } else {
        a.dims = {1, n};
      }
      break;
  }
  const std::vector<double> &pattern = valid[static_cast<size_t>(count.input)].values;
  a.values.resize(harness::elementCount(a));
  for (size_t k = 0; k < a.values.size(); ++k) {
    a.values[k] = pattern[k % pattern.size()];
  }
}

// Brings every limit but `kept` that the inputs break to its edge.
void meetOtherLimits(const ModuleContract &module, const harness::Limit *kept,
                     std::vector<ArrayData> &inputs, const std::vector<ArrayData> &valid) {
  for (size_t round = 0; round < module.limits.size(); ++round) {
    for (const harness::Limit &limit : module.limits) {
      if (&limit != kept && harness::breaks(limit, inputs)) {
        setCount(inputs, limit.limited, harness::boundOf(limit, inputs), valid);
      }
    }
  }
}

enum Side { inside, atEdge, past };

// The valid inputs with every condition of the limit met and the limited
// count inside, at or one past its bound.
std::vector<ArrayData> atLimit(const ModuleContract &module, const harness::Limit &limit,
                               Side side) {
  const std::vector<ArrayData> valid = module.validInputs();
  std::vector<ArrayData> inputs = valid;
  for (const harness::Condition &condition : limit.when) {
    if (harness::countOf(inputs, condition.count) < condition.atLeast) {
      setCount(inputs, condition.count, condition.atLeast, valid);
    }
  }
  meetOtherLimits(module, nullptr, inputs, valid);
  const size_t bound = harness::boundOf(limit, inputs);
  const long long outward = limit.direction == harness::atLeast ? -1 : 1;
  const long long step = side == inside ? -outward : side == past ? outward : 0;
  setCount(inputs, limit.limited, static_cast<size_t>(static_cast<long long>(bound) + step), valid);
  meetOtherLimits(module, &limit, inputs, valid);
  return inputs;
}

// Each limit inside, at and one past its bound; past it while one of its
// conditions fails; and every limit at its edge at once.
void everyLimit() {
  const char *sideNames[] = {"inside", "at the edge of", "past"};
  for (const ModuleContract *module : moduleContracts) {
    const int nlhs = static_cast<int>(module->outputs.size());
    for (const harness::Limit &limit : module->limits) {
      const std::string input = module->inputs[static_cast<size_t>(limit.limited.input)].name;
      for (Side side : {inside, atEdge, past}) {
        if (side == past && limit.direction == harness::atLeast &&
            harness::boundOf(limit, atLimit(*module, limit, atEdge)) == 0) {
          continue;  // nothing is below 0
        }
        const std::vector<ArrayData> inputs = atLimit(*module, limit, side);
        // The calls are made to test this limit alone.
        const std::vector<std::string> reasons = harness::expectedReasons(*module, nlhs, inputs);
        CHECK(side == past ? reasons.size() == 1 && reasons[0] == limit.reason : reasons.empty());
        expectOutcome(*module, nlhs, inputs,
                      std::string(sideNames[side]) + " " + limit.reason + " of " + input);
      }
      for (const harness::Condition &condition : limit.when) {
        if (condition.atLeast == 0) {
          continue;
        }
        const std::vector<ArrayData> valid = module->validInputs();
        std::vector<ArrayData> inputs = valid;
        setCount(inputs, condition.count, condition.atLeast - 1, valid);
        const size_t bound = harness::boundOf(limit, inputs);
        const size_t beyond =
            limit.direction == harness::atLeast ? (bound == 0 ? 0 : bound - 1) : bound + 1;
        setCount(inputs, limit.limited, beyond, valid);
        meetOtherLimits(*module, &limit, inputs, valid);
        CHECK(harness::expectedReasons(*module, nlhs, inputs).empty());
        expectOutcome(*module, nlhs, inputs,
                      std::string(limit.reason) + " of " + input + " where it does not apply");
      }
    }
    const std::vector<ArrayData> valid = module->validInputs();
    std::vector<ArrayData> inputs = valid;
    for (size_t round = 0; round < module->limits.size(); ++round) {
      for (const harness::Limit &limit : module->limits) {
        for (const harness::Condition &condition : limit.when) {
          if (harness::countOf(inputs, condition.count) < condition.atLeast) {
            setCount(inputs, condition.count, condition.atLeast, valid);
          }
        }
        setCount(inputs, limit.limited, harness::boundOf(limit, inputs), valid);
      }
    }
    CHECK(harness::expectedReasons(*module, nlhs, inputs).empty());
    expectOutcome(*module, nlhs, inputs, "every limit at its edge");
  }
}

const Case cases[] = {
    {"host calls of a valid call", hostCallsOfAValidCall},
    {"valid calls give the rule", validCallsGiveTheRule},
    {"bisample: results, shape of X, NaN gives +0", bisampleResults},
    {"bisample: empty X", bisampleEmpty},
    {"bisample: complex input, real part only", bisampleComplexInput},
    {"limitxy: results", limitxyResults},
    {"limitxy: one array as X and Y", limitxySameArrayAsXAndY},
    {"limitxy: empty X", limitxyEmpty},
    {"one output asked for: one slot written", singleOutputCalls},
    {"profcost: three profiles, rows past M stay 0", profcostThreeProfiles},
    {"profcost: no profile or too short to search", profcostWithoutPicks},
    {"profcost: any number of profiles, as groups of 8", profcostManyProfiles},
    {"every argument misfit raises its identifier", everyArgumentMisfit},
    {"accepted classes read as doubles", acceptedClasses},
    {"every limit, either side of its edge", everyLimit},
};

}  // namespace

int main(int argc, char **argv) {
  const int status = runCases(argc, argv, cases, sizeof cases / sizeof cases[0]);
  std::printf("calls judged by the contract table: %d, of them refused: %d\n", outcomeCalls,
              refusedCalls);
  return status;
}
