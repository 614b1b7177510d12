// Module conformance: loads each built module file by name into the test host,
// as the real host does, and checks what crosses the boundary: the host calls
// of a valid call and their order, outputs and their shapes, untouched inputs
// and output slots, and an identified error for every misfit.
//
// Usage: module_conformance <module-dir> <suffix> [53|64], e.g. build/modules .mexa64;
// the last sets the x87 precision before every call (32-bit Windows hosts).
// Plain C++ without a test framework, so that it builds for every target.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mexloader.h"
#include "testhost.h"
#include "x87control.h"

namespace {

int failedChecks = 0;

void check(bool ok, const char *what, int line) {
  if (!ok) {
    ++failedChecks;
    std::printf("    line %d: %s\n", line, what);
  }
}
#define CHECK(condition) check((condition), #condition, __LINE__)

MexEntry bisample = nullptr;
MexEntry limitxy = nullptr;
MexEntry profcost = nullptr;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double value) {
  std::uint64_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// Bit-for-bit equality, so that NaN payloads and the sign of zero count.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t k = 0; k < a.size(); ++k) {
    if (bits(a[k]) != bits(b[k])) {
      return false;
    }
  }
  return true;
}

mxArray *matrix(size_t m, size_t n, const std::vector<double> &values) {
  return testhostNewDouble(m, n, values.empty() ? nullptr : values.data());
}

mxArray *row(const std::vector<double> &values) { return matrix(1, values.size(), values); }

mxArray *scalar(double value) { return matrix(1, 1, {value}); }

mxArray *empty() { return matrix(0, 0, {}); }

// The 2 x 2 image with rows (1, 2) and (3, 4).
mxArray *image2x2() { return matrix(2, 2, {1, 3, 2, 4}); }

size_t elementCount(const mxArray *a) { return mxGetNumberOfElements(a); }

std::vector<double> values(const mxArray *a) {
  const double *data = mxGetPr(a);
  const size_t count = elementCount(a);
  return data == nullptr ? std::vector<double>() : std::vector<double>(data, data + count);
}

struct Snapshot {
  std::vector<double> real;
  std::vector<double> imaginary;
};

Snapshot snapshot(const mxArray *a) {
  Snapshot s;
  if (!mxIsDouble(a)) {
    return s;
  }
  s.real = values(a);
  if (const double *imaginary = testhostImaginary(a)) {
    s.imaginary.assign(imaginary, imaginary + elementCount(a));
  }
  return s;
}

// What one call did: whether it raised, which error, its output slots.
struct Call {
  bool raised = false;
  std::string errorId;
  std::vector<mxArray *> outputs;
  std::vector<testhostCall> log;  // the host calls it made, in order
};

mxArray *const untouched = reinterpret_cast<mxArray *>(std::uintptr_t{0x5a5a5a5a});

// Calls a module with max(nlhs, 1) output slots, the number a host gives, and
// checks around it what must hold for every call, valid or not: inputs
// unchanged, nothing written past the slots, nothing made before an error.
Call invoke(MexEntry entry, int nlhs, const std::vector<const mxArray *> &inputs) {
  std::vector<Snapshot> before;
  for (const mxArray *input : inputs) {
    before.push_back(snapshot(input));
  }
  const int slots = nlhs > 1 ? nlhs : 1;
  const int guards = 4;
  std::vector<mxArray *> plhs(slots + guards, untouched);
  const int liveBefore = testhostLiveArrays();

  std::vector<const mxArray *> prhs = inputs;
  testhostClearLog();
  Call call;
  applyHostX87Precision();
  call.raised = testhostCallModule(entry, nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                   prhs.empty() ? nullptr : prhs.data()) != 0;
  call.errorId = call.raised ? testhostErrorId() : "";
  const int logLength = testhostLogLength();
  for (int k = 0; k < logLength; ++k) {
    call.log.push_back(testhostLogEntry(k));
  }

  for (int k = slots; k < slots + guards; ++k) {
    CHECK(plhs[k] == untouched);
  }
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Snapshot after = snapshot(inputs[k]);
    CHECK(sameBits(before[k].real, after.real));
    CHECK(sameBits(before[k].imaginary, after.imaginary));
  }
  if (call.raised) {
    CHECK(testhostLiveArrays() == liveBefore);
    for (const testhostCall &entry : call.log) {
      CHECK(std::strcmp(entry.function, "mxCreateDoubleMatrix_700") != 0);
      CHECK(std::strcmp(entry.function, "mxGetPr") != 0);
    }
    for (int k = 0; k < slots; ++k) {
      CHECK(plhs[k] == untouched);
    }
  } else {
    for (int k = 0; k < slots; ++k) {
      call.outputs.push_back(plhs[k] == untouched ? nullptr : plhs[k]);
    }
  }
  return call;
}

void release(Call &call) {
  for (mxArray *output : call.outputs) {
    testhostDestroy(output);
  }
  call.outputs.clear();
}

void release(const std::vector<const mxArray *> &inputs) {
  for (const mxArray *input : inputs) {
    testhostDestroy(const_cast<mxArray *>(input));
  }
}

bool hasShape(const mxArray *a, size_t m, size_t n) {
  return a != nullptr && mxGetM(a) == m && mxGetN(a) == n;
}

// --- host calls of a valid call --------------------------------------------

struct Expected {
  const char *function;
  const mxArray *array;  // null: the array the module created (checked apart)
  long long m, n;
};

bool isQuery(const char *function) {
  static const char *const queries[] = {"mxGetM",     "mxGetN",     "mxGetNumberOfElements",
                                        "mxIsDouble", "mxIsSparse", "mxGetClassName"};
  for (const char *query : queries) {
    if (std::strcmp(function, query) == 0) {
      return true;
    }
  }
  return false;
}

// The log must be argument checks (queries only) followed by exactly the
// expected sequence. Entries of the sequence with a null array stand for the
// k-th output, created by the module in that order.
void checkHostCalls(const std::vector<Expected> &expected, const Call &call) {
  const std::vector<testhostCall> &log = call.log;
  const std::vector<mxArray *> &outputs = call.outputs;
  CHECK(log.size() >= expected.size());
  if (log.size() < expected.size()) {
    return;
  }
  const size_t start = log.size() - expected.size();
  for (size_t k = 0; k < start; ++k) {
    CHECK(isQuery(log[k].function));
  }
  size_t created = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    const testhostCall &got = log[start + k];
    const Expected &want = expected[k];
    const bool sameFunction = std::strcmp(got.function, want.function) == 0;
    CHECK(sameFunction);
    if (!sameFunction) {
      std::printf("    call %zu: %s, expected %s\n", k, got.function, want.function);
      return;
    }
    if (std::strcmp(want.function, "mxCreateDoubleMatrix_700") == 0) {
      CHECK(got.m == want.m && got.n == want.n);
      CHECK(created < outputs.size() && got.array == outputs[created]);
      ++created;
    } else if (want.array != nullptr) {
      CHECK(got.array == want.array);
    } else {
      CHECK(got.array == outputs[static_cast<size_t>(want.m)]);
    }
  }
}

Expected size(const char *function, const mxArray *a) { return {function, a, 0, 0}; }
Expected create(long long m, long long n) { return {"mxCreateDoubleMatrix_700", nullptr, m, n}; }
Expected dataOf(const mxArray *a) { return {"mxGetPr", a, 0, 0}; }
Expected dataOfOutput(long long k) { return {"mxGetPr", nullptr, k, 0}; }

void bisampleHostCalls() {
  const std::vector<const mxArray *> in = {matrix(2, 3, {1, 2, 1, 2, 1.5, 1}),
                                           matrix(3, 2, {1, 1, 2, 2, 1.5, 1}), image2x2()};
  Call call = invoke(bisample, 1, in);
  CHECK(!call.raised);
  checkHostCalls(
      {size("mxGetM", in[0]), size("mxGetN", in[0]), size("mxGetM", in[2]), size("mxGetN", in[2]),
       create(2, 3), dataOfOutput(0), dataOf(in[0]), dataOf(in[1]), dataOf(in[2])},
      call);
  release(call);
  release(in);
}

void limitxyHostCalls() {
  const std::vector<const mxArray *> in = {matrix(2, 2, {0, 1, 2, 3}), matrix(2, 2, {3, 2, 1, 0}),
                                           scalar(2), scalar(2)};
  Call call = invoke(limitxy, 2, in);
  CHECK(!call.raised);
  checkHostCalls(
      {size("mxGetM", in[0]), size("mxGetN", in[0]), create(2, 2), create(2, 2), dataOfOutput(0),
       dataOfOutput(1), dataOf(in[0]), dataOf(in[1]), dataOf(in[2]), dataOf(in[3])},
      call);
  release(call);
  release(in);
}

void profcostHostCalls() {
  const std::vector<const mxArray *> in = {matrix(1, 2, {1, 2}), matrix(1, 2, {1, 1}), row({1, 2}),
                                           scalar(0), image2x2()};
  Call call = invoke(profcost, 2, in);
  CHECK(!call.raised);
  checkHostCalls(
      {size("mxGetM", in[0]), size("mxGetN", in[0]), size("mxGetM", in[4]), size("mxGetN", in[4]),
       create(1, 1), create(8, 1), dataOfOutput(0), dataOfOutput(1), dataOf(in[0]), dataOf(in[1]),
       dataOf(in[2]), dataOf(in[3]), dataOf(in[4])},
      call);
  release(call);
  release(in);
}

// --- results ---------------------------------------------------------------

void bisampleResults() {
  // The output takes X's shape; Y pairs with X in storage order whatever its
  // own shape; a NaN coordinate gives +0.0.
  const std::vector<const mxArray *> in = {matrix(2, 3, {1, 2, 1.5, nan, 2, 1}),
                                           matrix(3, 2, {2, 1, 1.5, 1, 1, nan}), image2x2()};
  Call call = invoke(bisample, 1, in);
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
    Call call = invoke(bisample, 1, in);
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
  Call call = invoke(bisample, 0, in);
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
  Call call = invoke(limitxy, 2, in);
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
  Call call = invoke(limitxy, 2, in);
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
  Call call = invoke(limitxy, 2, in);
  CHECK(!call.raised && hasShape(call.outputs[0], 0, 5) && hasShape(call.outputs[1], 0, 5));
  release(call);
  release(in);
}

// One output asked for: the host may give one slot, so only one is written,
// with the same values as in a two-output call.
void singleOutputCalls() {
  for (int nlhs = 0; nlhs <= 1; ++nlhs) {
    std::vector<const mxArray *> in = {row({0, 2.5, 9}), row({0, 2.5, 9}), scalar(3), scalar(2)};
    Call call = invoke(limitxy, nlhs, in);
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
  Call both = invoke(profcost, 2, in);
  Call costOnly = invoke(profcost, 1, in);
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
  Call call = invoke(profcost, 2, in);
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
    Call call = invoke(profcost, 2, in);
    CHECK(!call.raised && hasShape(call.outputs[0], 1, 1) && hasShape(call.outputs[1], 8, 1));
    if (!call.raised) {
      CHECK(sameBits(values(call.outputs[0]), {c.cost}));
      CHECK(sameBits(values(call.outputs[1]), std::vector<double>(8, 0.0)));
    }
    release(call);
    release(in);
  }
}

// --- misfits ---------------------------------------------------------------

enum Module { BISAMPLE, LIMITXY, PROFCOST };

MexEntry entryOf(Module module) {
  return module == BISAMPLE ? bisample : module == LIMITXY ? limitxy : profcost;
}

const char *nameOf(Module module) {
  return module == BISAMPLE ? "bisample" : module == LIMITXY ? "limitxy" : "profcost";
}

int inputCountOf(Module module) { return module == BISAMPLE ? 3 : module == LIMITXY ? 4 : 5; }

int outputCountOf(Module module) { return module == BISAMPLE ? 1 : 2; }

// A valid set of inputs for each module: 1 x 7 points on a 2 x 2 image.
std::vector<const mxArray *> validInputs(Module module) {
  const std::vector<double> x = {1, 1.5, 2, 1, 2, 1.25, 1.75};
  switch (module) {
    case BISAMPLE:
      return {row(x), row(x), image2x2()};
    case LIMITXY:
      return {row(x), row(x), scalar(2), scalar(2)};
    case PROFCOST:
      return {row(x), row(x), row({1, 2, 3, 4}), scalar(0), image2x2()};
  }
  return {};
}

struct Misfit {
  const char *what;
  Module module;
  int nlhs;
  std::function<void(std::vector<const mxArray *> &)> change;
  const char *reason;
};

void replaceInput(std::vector<const mxArray *> &in, size_t k, mxArray *with) {
  testhostDestroy(const_cast<mxArray *>(in[k]));
  in[k] = with;
}

std::function<void(std::vector<const mxArray *> &)> replace(size_t k, testhostClass cls, size_t m,
                                                            size_t n, int flags) {
  return [=](std::vector<const mxArray *> &in) {
    replaceInput(in, k, testhostNewArray(cls, m, n, flags));
  };
}

std::function<void(std::vector<const mxArray *> &)> replaceWith(size_t k, size_t m, size_t n) {
  return [=](std::vector<const mxArray *> &in) {
    replaceInput(in, k, matrix(m, n, std::vector<double>(m * n, 1.5)));
  };
}

std::function<void(std::vector<const mxArray *> &)> keep() {
  return [](std::vector<const mxArray *> &) {};
}

std::function<void(std::vector<const mxArray *> &)> dropLast() {
  return [](std::vector<const mxArray *> &in) {
    testhostDestroy(const_cast<mxArray *>(in.back()));
    in.pop_back();
  };
}

std::function<void(std::vector<const mxArray *> &)> dropAll() {
  return [](std::vector<const mxArray *> &in) {
    release(in);
    in.clear();
  };
}

std::function<void(std::vector<const mxArray *> &)> addOne() {
  return [](std::vector<const mxArray *> &in) { in.push_back(scalar(1)); };
}

std::vector<Misfit> misfits() {
  const size_t huge = size_t{1} << 31;
  std::vector<Misfit> table;
  for (Module module : {BISAMPLE, LIMITXY, PROFCOST}) {
    const int outputs = outputCountOf(module);
    table.push_back({"no inputs", module, 1, dropAll(), "nargin"});
    table.push_back({"one input too few", module, 1, dropLast(), "nargin"});
    table.push_back({"one input too many", module, 1, addOne(), "nargin"});
    table.push_back({"one output too many", module, outputs + 1, keep(), "nargout"});
    for (int k = 0; k < inputCountOf(module); ++k) {
      const testhostClass others[] = {testhostSingle, testhostChar, testhostLogical,
                                      testhostInt32,  testhostCell, testhostStruct};
      for (testhostClass cls : others) {
        table.push_back(
            {"an input of another class", module, 1, replace(k, cls, 1, 7, 0), "notDouble"});
      }
      table.push_back({"a sparse logical input", module, 1,
                       replace(k, testhostLogical, 1, 7, testhostSparse), "notDouble"});
      table.push_back({"a sparse double input", module, 1,
                       replace(k, testhostDouble, 1, 7, testhostSparse), "sparse"});
      table.push_back({"2^31 rows", module, 1, replace(k, testhostDouble, huge, 1, testhostNoData),
                       "tooLarge"});
      table.push_back(
          {"0 x 2^31", module, 1, replace(k, testhostDouble, 0, huge, testhostNoData), "tooLarge"});
    }
    table.push_back({"Y shorter than X", module, 1, replaceWith(1, 2, 3), "shortY"});
  }
  table.push_back({"empty W", LIMITXY, 2, replaceWith(2, 0, 1), "emptyBound"});
  table.push_back({"empty H", LIMITXY, 2, replaceWith(3, 1, 0), "emptyBound"});
  table.push_back({"9 profiles", PROFCOST, 2,
                   [](std::vector<const mxArray *> &in) {
                     replaceInput(in, 0, matrix(9, 7, std::vector<double>(63, 1.5)));
                     replaceInput(in, 1, matrix(9, 7, std::vector<double>(63, 1.5)));
                   },
                   "tooManyProfiles"});
  table.push_back({"52 samples", PROFCOST, 2,
                   [](std::vector<const mxArray *> &in) {
                     replaceInput(in, 0, matrix(1, 52, std::vector<double>(52, 1.5)));
                     replaceInput(in, 1, matrix(1, 52, std::vector<double>(52, 1.5)));
                     replaceInput(in, 2, matrix(1, 52, std::vector<double>(52, 0)));
                   },
                   "tooManySamples"});
  table.push_back({"P of N - 4 elements", PROFCOST, 2, replaceWith(2, 1, 3), "shortP"});
  table.push_back({"empty R", PROFCOST, 2, replaceWith(3, 0, 0), "emptyR"});
  return table;
}

void everyMisfitRaisesItsIdentifier() {
  for (const Misfit &misfit : misfits()) {
    std::vector<const mxArray *> in = validInputs(misfit.module);
    misfit.change(in);
    Call call = invoke(entryOf(misfit.module), misfit.nlhs, in);
    const std::string expected = std::string(nameOf(misfit.module)) + ":" + misfit.reason;
    CHECK(call.raised && call.errorId == expected);
    if (!call.raised || call.errorId != expected) {
      std::printf("    %s, %s: got \"%s\"\n", nameOf(misfit.module), misfit.what,
                  call.errorId.c_str());
    }
    if (call.raised) {
      // The message says what was wrong; the host adds the function's name.
      CHECK(std::strlen(testhostErrorMessage()) > 10);
      CHECK(std::strncmp(testhostErrorMessage(), nameOf(misfit.module),
                         std::strlen(nameOf(misfit.module))) != 0);
    }
    release(call);
    release(in);

    // The host stays usable: a valid call right after works.
    std::vector<const mxArray *> valid = validInputs(misfit.module);
    Call after = invoke(entryOf(misfit.module), 1, valid);
    CHECK(!after.raised && after.outputs[0] != nullptr);
    release(after);
    release(valid);
  }
}

void limitsThatAreStillValid() {
  // The edges of each limit, on the valid side.
  struct Case {
    const char *what;
    Module module;
    std::function<void(std::vector<const mxArray *> &)> change;
  };
  const Case cases[] = {
      {"Y longer than X", BISAMPLE, replaceWith(1, 3, 7)},
      {"P of N - 3 elements", PROFCOST, replaceWith(2, 1, 4)},
      {"8 profiles of 51 samples", PROFCOST,
       [](std::vector<const mxArray *> &in) {
         replaceInput(in, 0, matrix(8, 51, std::vector<double>(408, 1.5)));
         replaceInput(in, 1, matrix(8, 51, std::vector<double>(408, 1.5)));
         replaceInput(in, 2, matrix(1, 48, std::vector<double>(48, 0)));
       }},
      {"empty W and H for an empty X", LIMITXY,
       [](std::vector<const mxArray *> &in) {
         replaceInput(in, 0, empty());
         replaceInput(in, 1, empty());
         replaceInput(in, 2, empty());
         replaceInput(in, 3, empty());
       }},
  };
  for (const Case &c : cases) {
    std::vector<const mxArray *> in = validInputs(c.module);
    c.change(in);
    Call call = invoke(entryOf(c.module), outputCountOf(c.module), in);
    CHECK(!call.raised);
    if (call.raised) {
      std::printf("    %s: raised %s\n", c.what, call.errorId.c_str());
    }
    release(call);
    release(in);
  }
}

struct Case {
  const char *name;
  void (*run)();
};

const Case cases[] = {
    {"bisample: host calls of a valid call", bisampleHostCalls},
    {"limitxy: host calls of a valid call", limitxyHostCalls},
    {"profcost: host calls of a valid call", profcostHostCalls},
    {"bisample: results, shape of X, NaN gives +0", bisampleResults},
    {"bisample: empty X", bisampleEmpty},
    {"bisample: complex input, real part only", bisampleComplexInput},
    {"limitxy: results", limitxyResults},
    {"limitxy: one array as X and Y", limitxySameArrayAsXAndY},
    {"limitxy: empty X", limitxyEmpty},
    {"one output asked for: one slot written", singleOutputCalls},
    {"profcost: three profiles, rows past M stay 0", profcostThreeProfiles},
    {"profcost: no profile or too short to search", profcostWithoutPicks},
    {"every misfit raises its identifier", everyMisfitRaisesItsIdentifier},
    {"valid edges of each limit", limitsThatAreStillValid},
};

}  // namespace

int main(int argc, char **argv) {
  X87Precision precision = x87Unchanged;
  if (argc != 3 && !(argc == 4 && parseX87Precision(argv[3], &precision))) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> [53|64]\n", argv[0]);
    return 2;
  }
  setHostX87Precision(precision);
  const std::string dir = argv[1];
  const std::string suffix = argv[2];
  MexEntry *entries[] = {&bisample, &limitxy, &profcost};
  const char *names[] = {"bisample", "limitxy", "profcost"};
  for (int k = 0; k < 3; ++k) {
    std::string error;
    *entries[k] = loadMexEntry(dir + "/" + names[k] + suffix, &error);
    if (*entries[k] == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }

  int passed = 0;
  int failed = 0;
  for (const Case &c : cases) {
    const int before = failedChecks;
    c.run();
    const bool ok = failedChecks == before;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", c.name);
    ok ? ++passed : ++failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
