// One module, loaded from its built file the way the host loads it, called
// through the test host with any input count, output count, classes, flags,
// shapes and element counts, inside and outside every limit. Built once per
// module: EDGEKIT_FUZZ_MODULE names it, EDGEKIT_FUZZ_MODULE_PATH is its file
// (the environment variable of that name overrides it).
//
// Every call must either succeed, exactly when no limit is broken, with its
// outputs in all max(nlhs, 1) slots and the values of the rule in them, or
// raise "<module>:<reason>" for one of the limits the call breaks, having
// made nothing. Inputs stay unchanged, and no slot past max(nlhs, 1) and no
// input slot past nrhs is touched: those are poisoned under AddressSanitizer
// and hold sentinels, and every array is allocated to exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_values.h"
#include "kernels.h"
#include "mexloader.h"
#include "reference.h"
#include "testhost.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define FUZZ_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define FUZZ_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif
#endif
#ifndef FUZZ_POISON
#define FUZZ_POISON(address, size) ((void)(address), (void)(size))
#define FUZZ_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

using namespace edgekit;  // the kernels under test

namespace {

struct ModuleLimits {
  const char *name;
  int inputs;
  int outputs;
};

constexpr ModuleLimits moduleLimits[] = {{"bisample", 3, 1}, {"limitxy", 4, 2}, {"profcost", 5, 2}};

const ModuleLimits &thisModule() {
  for (const ModuleLimits &limits : moduleLimits) {
    if (std::strcmp(limits.name, EDGEKIT_FUZZ_MODULE) == 0) {
      return limits;
    }
  }
  std::abort();
}

MexEntry entry = nullptr;

constexpr std::uint64_t positionLimit = INT32_MAX;
// Arrays up to this many elements are allocated; larger ones are made without
// storage, and only when their counts are beyond the positions' limit, so that
// a module must refuse them without reading.
constexpr std::uint64_t allocationLimit = 1 << 14;

struct InputArray {
  mxArray *array;
  testhostClass cls;
  int flags;
  std::uint64_t rows;
  std::uint64_t cols;
  bool owned;  // false when it repeats an earlier input
  std::vector<double> realBefore;
  std::vector<double> imaginaryBefore;
};

std::uint64_t elementCount(const InputArray &input) { return input.rows * input.cols; }

// Rows or columns: small counts, the profile limits and either side of them,
// and counts beyond 32-bit positions.
std::uint64_t fuzzExtent(FuzzedDataProvider &input) {
  static const std::uint64_t large[] = {positionLimit, positionLimit + 1, UINT32_MAX,
                                        std::uint64_t(1) << 32, std::uint64_t(1) << 33};
  switch (input.ConsumeIntegralInRange(0, 15)) {
    case 10:
      return input.PickValueInArray({6, 7, 8, 9, 50, 51, 52});
    case 11:
    case 12:
      return input.ConsumeIntegralInRange(0, 60);
    case 13:
      return input.PickValueInArray(large);
    default:
      return input.ConsumeIntegralInRange(0, 12);
  }
}

InputArray makeInput(FuzzedDataProvider &input) {
  InputArray made = {};
  static const testhostClass otherClasses[] = {testhostSingle, testhostChar, testhostLogical,
                                               testhostInt32,  testhostCell, testhostStruct};
  made.cls = input.ConsumeIntegralInRange(0, 7) == 0 ? input.PickValueInArray(otherClasses)
                                                     : testhostDouble;
  const int flagBits = input.ConsumeIntegralInRange(0, 15);
  made.flags = (flagBits == 0 ? testhostSparse : 0) | (flagBits <= 2 ? testhostComplex : 0);
  if (input.ConsumeIntegralInRange(0, 31) == 0) {
    // Rows and columns that fit 32 bits while their product does not.
    static const std::uint64_t shapes[][2] = {
        {65536, 32768}, {46341, 46341}, {2, std::uint64_t(1) << 30}, {std::uint64_t(1) << 30, 2}};
    const auto &shape = shapes[input.ConsumeIntegralInRange(0, 3)];
    made.rows = shape[0];
    made.cols = shape[1];
  } else {
    made.rows = fuzzExtent(input);
    made.cols = fuzzExtent(input);
    if (made.rows > positionLimit + 1 && made.cols > positionLimit + 1) {
      made.cols = 1;  // keeps the product within 64 bits
    }
  }
  const std::uint64_t count = elementCount(made);
  const bool beyondLimits =
      made.rows > positionLimit || made.cols > positionLimit || count > positionLimit;
  if (count > allocationLimit && !beyondLimits) {
    made.cols = allocationLimit / (made.rows == 0 ? 1 : made.rows);
  }
  const bool withData = elementCount(made) <= allocationLimit;
  made.array = testhostNewArray(made.cls, made.rows, made.cols,
                                made.flags | (withData ? 0 : testhostNoData));
  made.owned = true;
  if (made.cls == testhostDouble && withData) {
    double *real = mxGetPr(made.array);
    double *imaginary = testhostImaginary(made.array);
    // The first elements from the fuzzer, the rest a pattern of coordinates.
    for (std::uint64_t k = 0; k < elementCount(made); ++k) {
      real[k] = k < 64 ? fuzzCoordinate(input, 8) : 1.0 + static_cast<double>(k % 9) / 4.0;
      if (imaginary != nullptr) {
        imaginary[k] = std::numeric_limits<double>::quiet_NaN();
      }
    }
    made.realBefore.assign(real, real + elementCount(made));
    if (imaginary != nullptr) {
      made.imaginaryBefore.assign(imaginary, imaginary + elementCount(made));
    }
  }
  return made;
}

bool hasBeyondLimitCounts(const InputArray &input) {
  return input.rows > positionLimit || input.cols > positionLimit ||
         elementCount(input) > positionLimit;
}

// The reasons this call gives the module to refuse it, each "<module>:<reason>".
std::set<std::string> brokenLimits(const ModuleLimits &module, int nlhs,
                                   const std::vector<InputArray> &inputs) {
  std::set<std::string> reasons;
  const std::string prefix = std::string(module.name) + ":";
  if (static_cast<int>(inputs.size()) != module.inputs) {
    reasons.insert(prefix + "nargin");
  }
  if (nlhs > module.outputs) {
    reasons.insert(prefix + "nargout");
  }
  if (!reasons.empty()) {
    return reasons;
  }
  for (const InputArray &input : inputs) {
    if (input.cls != testhostDouble) {
      reasons.insert(prefix + "notDouble");
    }
    if (input.flags & testhostSparse) {
      reasons.insert(prefix + "sparse");
    }
    if (hasBeyondLimitCounts(input)) {
      reasons.insert(prefix + "tooLarge");
    }
  }
  const std::uint64_t points = elementCount(inputs[0]);
  if (elementCount(inputs[1]) < points) {
    reasons.insert(prefix + "shortY");
  }
  if (std::strcmp(module.name, "limitxy") == 0 && points > 0 &&
      (elementCount(inputs[2]) == 0 || elementCount(inputs[3]) == 0)) {
    reasons.insert(prefix + "emptyBound");
  }
  if (std::strcmp(module.name, "profcost") == 0) {
    const std::uint64_t profiles = inputs[0].rows;
    const std::uint64_t samples = inputs[0].cols;
    if (profiles > maxProfiles) {
      reasons.insert(prefix + "tooManyProfiles");
    }
    if (samples > maxProfileSamples) {
      reasons.insert(prefix + "tooManySamples");
    }
    if (profiles > 0 && samples >= 7 && elementCount(inputs[2]) < samples - 3) {
      reasons.insert(prefix + "shortP");
    }
    if (profiles > 0 && elementCount(inputs[3]) == 0) {
      reasons.insert(prefix + "emptyR");
    }
  }
  return reasons;
}

const double *realData(const InputArray &input) { return input.realBefore.data(); }

ReferenceImage referenceImageOf(const InputArray &image) {
  return ReferenceImage{static_cast<std::int64_t>(image.rows),
                        static_cast<std::int64_t>(image.cols), realData(image)};
}

void requireOutputShape(const mxArray *output, std::uint64_t rows, std::uint64_t cols) {
  FUZZ_REQUIRE(mxIsDouble(output) && !mxIsSparse(output), "outputs are full double arrays");
  FUZZ_REQUIRE(testhostImaginary(output) == nullptr, "outputs are real");
  FUZZ_REQUIRE(mxGetM(output) == rows && mxGetN(output) == cols, "output shape");
}

// The outputs of a call that succeeded hold what the rule gives.
void requireOutputValues(const ModuleLimits &module, int nlhs, const std::vector<InputArray> &in,
                         mxArray *const *slots) {
  const std::string name = module.name;
  if (name == "bisample") {
    requireOutputShape(slots[0], in[0].rows, in[0].cols);
    const double *samples = mxGetPr(slots[0]);
    const ReferenceImage image = referenceImageOf(in[2]);
    for (std::uint64_t k = 0; k < elementCount(in[0]); ++k) {
      const double expected = referenceBilinear(image, realData(in[0])[k], realData(in[1])[k]);
      if (!sameResult(samples[k], expected)) {
        fuzzFailure("bisample sample", samples[k], expected);
      }
    }
  } else if (name == "limitxy") {
    for (int o = 0; o < (nlhs >= 2 ? 2 : 1); ++o) {
      requireOutputShape(slots[o], in[0].rows, in[0].cols);
      const double *clamped = mxGetPr(slots[o]);
      const double *values = realData(in[o]);
      const double bound = elementCount(in[0]) > 0 ? realData(in[2 + o])[0] : 0.0;
      for (std::uint64_t k = 0; k < elementCount(in[0]); ++k) {
        const double expected = referenceClamp(values[k], bound);
        if (bitsOf(clamped[k]) != bitsOf(expected)) {
          fuzzFailure(o == 0 ? "limitxy X clamped" : "limitxy Y clamped", clamped[k], expected);
        }
      }
    }
  } else {
    requireOutputShape(slots[0], 1, 1);
    double expectedPicks[maxProfiles];
    const double expectedCost =
        referenceEdgeCost(realData(in[0]), realData(in[1]), static_cast<int>(in[0].rows),
                          static_cast<int>(in[0].cols), realData(in[2]), realData(in[3]),
                          referenceImageOf(in[4]), expectedPicks);
    if (!sameResult(mxGetPr(slots[0])[0], expectedCost)) {
      fuzzFailure("profcost cost", mxGetPr(slots[0])[0], expectedCost);
    }
    if (nlhs >= 2) {
      requireOutputShape(slots[1], maxProfiles, 1);
      for (int q = 0; q < maxProfiles; ++q) {
        if (bitsOf(mxGetPr(slots[1])[q]) != bitsOf(expectedPicks[q])) {
          fuzzFailure("profcost pick", mxGetPr(slots[1])[q], expectedPicks[q]);
        }
      }
    }
  }
}

void requireInputsUnchanged(const std::vector<InputArray> &inputs) {
  for (const InputArray &input : inputs) {
    if (!input.realBefore.empty()) {
      FUZZ_REQUIRE(sameBits(mxGetPr(input.array), input.realBefore.data(), elementCount(input)),
                   "real parts of the inputs are unchanged");
    }
    if (!input.imaginaryBefore.empty()) {
      FUZZ_REQUIRE(sameBits(testhostImaginary(input.array), input.imaginaryBefore.data(),
                            elementCount(input)),
                   "imaginary parts of the inputs are unchanged");
    }
  }
}

bool isHostFunction(const char *function) {
  static const char *const known[] = {
      "mxGetM",         "mxGetN",  "mxGetNumberOfElements",    "mxIsDouble",       "mxIsSparse",
      "mxGetClassName", "mxGetPr", "mxCreateDoubleMatrix_700", "mexErrMsgIdAndTxt"};
  for (const char *name : known) {
    if (std::strcmp(function, name) == 0) {
      return true;
    }
  }
  return false;
}

// A refused call asked only questions: no output made, no data taken.
void requireRefusalLog() {
  const int length = testhostLogLength();
  FUZZ_REQUIRE(length > 0, "an error is raised through the host");
  for (int k = 0; k < length; ++k) {
    const char *function = testhostLogEntry(k).function;
    FUZZ_REQUIRE(isHostFunction(function), "only the host's declared functions are called");
    FUZZ_REQUIRE(std::strcmp(function, "mxCreateDoubleMatrix_700") != 0 &&
                     std::strcmp(function, "mxGetPr") != 0,
                 "checks come before any output or data");
  }
  FUZZ_REQUIRE(std::strcmp(testhostLogEntry(length - 1).function, "mexErrMsgIdAndTxt") == 0,
               "the error is the last host call");
}

// The call in words, for reproducing a failure: EDGEKIT_FUZZ_DESCRIBE=1.
void describeCall(const char *module, int nlhs, const std::vector<InputArray> &inputs) {
  static const char *const classNames[] = {"double", "single", "char",  "logical",
                                           "int32",  "cell",   "struct"};
  std::fprintf(stderr, "%s with nlhs %d, nrhs %zu:\n", module, nlhs, inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const InputArray &in = inputs[k];
    std::fprintf(stderr, "  input %zu: %s %llu x %llu%s%s%s%s\n", k + 1, classNames[in.cls],
                 static_cast<unsigned long long>(in.rows), static_cast<unsigned long long>(in.cols),
                 (in.flags & testhostSparse) ? " sparse" : "",
                 (in.flags & testhostComplex) ? " complex" : "",
                 in.realBefore.empty() && elementCount(in) > 0 ? " (no storage)" : "",
                 in.owned ? "" : " (repeats an earlier input)");
    for (std::size_t e = 0; e < in.realBefore.size() && e < 16; ++e) {
      std::fprintf(stderr, "    %.17g\n", in.realBefore[e]);
    }
  }
}

mxArray *sentinel(std::size_t k) {
  return reinterpret_cast<mxArray *>(static_cast<std::uintptr_t>(0x5e57000000000000ULL) + 8 * k);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *path = std::getenv("EDGEKIT_FUZZ_MODULE_PATH");
  if (path == nullptr || path[0] == '\0') {
    path = EDGEKIT_FUZZ_MODULE_PATH;
  }
  std::string error;
  entry = loadMexEntry(path, &error);
  if (entry == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  const ModuleLimits &module = thisModule();
  const int nlhs =
      input.ConsumeIntegralInRange(0, 31) == 0 ? -1 : input.ConsumeIntegralInRange(0, 3);
  const int nrhs =
      input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegralInRange(0, 7) : module.inputs;
  const int liveBefore = testhostLiveArrays();

  std::vector<InputArray> inputs;
  for (int k = 0; k < nrhs; ++k) {
    if (k > 0 && input.ConsumeIntegralInRange(0, 7) == 0) {
      // One array in two input slots, as in limitxy(X, X, W, H).
      InputArray repeated = inputs[input.ConsumeIntegralInRange(0, k - 1)];
      repeated.owned = false;
      inputs.push_back(repeated);
    } else {
      inputs.push_back(makeInput(input));
    }
  }
  // Exactly nrhs input slots and max(nlhs, 1) output slots, then sentinels.
  constexpr std::size_t sentinels = 4;
  const std::size_t outputSlots = nlhs > 1 ? static_cast<std::size_t>(nlhs) : 1;
  std::unique_ptr<const mxArray *[]> prhs(new const mxArray *[inputs.size()]);
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    prhs[k] = inputs[k].array;
  }
  std::unique_ptr<mxArray *[]> plhs(new mxArray *[outputSlots + sentinels]);
  for (std::size_t k = 0; k < outputSlots + sentinels; ++k) {
    plhs[k] = sentinel(k);
  }

  const std::set<std::string> reasons = brokenLimits(module, nlhs, inputs);
  if (std::getenv("EDGEKIT_FUZZ_DESCRIBE") != nullptr) {
    describeCall(module.name, nlhs, inputs);
  }
  testhostClearLog();
  FUZZ_POISON(plhs.get() + outputSlots, sentinels * sizeof(mxArray *));
  const int raised = testhostCallModule(entry, nlhs, plhs.get(), nrhs, prhs.get());
  FUZZ_UNPOISON(plhs.get() + outputSlots, sentinels * sizeof(mxArray *));

  for (std::size_t k = outputSlots; k < outputSlots + sentinels; ++k) {
    FUZZ_REQUIRE(plhs[k] == sentinel(k), "no output slot past max(nlhs, 1) is written");
  }
  if (raised) {
    const std::string identifier = testhostErrorId();
    if (reasons.count(identifier) == 0) {
      std::fprintf(stderr, "raised %s (%s) for a call breaking:", identifier.c_str(),
                   testhostErrorMessage());
      for (const std::string &reason : reasons) {
        std::fprintf(stderr, " %s", reason.c_str());
      }
      std::fprintf(stderr, "%s\n", reasons.empty() ? " nothing" : "");
      FUZZ_REQUIRE(false, "an error names a limit the call breaks");
    }
    FUZZ_REQUIRE(testhostErrorMessage()[0] != '\0', "an error comes with a message");
    requireRefusalLog();
    for (std::size_t k = 0; k < outputSlots; ++k) {
      FUZZ_REQUIRE(plhs[k] == sentinel(k), "a refused call fills no output slot");
    }
    int ownedInputs = 0;
    for (const InputArray &in : inputs) {
      ownedInputs += in.owned ? 1 : 0;
    }
    FUZZ_REQUIRE(testhostLiveArrays() == liveBefore + ownedInputs, "a refused call makes no array");
  } else {
    if (!reasons.empty()) {
      std::fprintf(stderr, "the call succeeded though it breaks %s\n", reasons.begin()->c_str());
      FUZZ_REQUIRE(false, "a call breaking a limit raises an error");
    }
    for (int k = 0; k < testhostLogLength(); ++k) {
      FUZZ_REQUIRE(isHostFunction(testhostLogEntry(k).function),
                   "only the host's declared functions are called");
    }
    for (std::size_t k = 0; k < outputSlots; ++k) {
      FUZZ_REQUIRE(plhs[k] != sentinel(k), "a call that returns fills every output slot");
      for (const InputArray &in : inputs) {
        FUZZ_REQUIRE(plhs[k] != in.array, "an output is a new array");
      }
    }
    requireOutputValues(module, nlhs, inputs, plhs.get());
    for (std::size_t k = 0; k < outputSlots; ++k) {
      testhostDestroy(plhs[k]);
    }
  }
  requireInputsUnchanged(inputs);
  for (const InputArray &in : inputs) {
    if (in.owned) {
      testhostDestroy(in.array);
    }
  }
  FUZZ_REQUIRE(testhostLiveArrays() == liveBefore, "every array made is accounted for");
  return 0;
}
