// One module, loaded from its built file the way the host loads it, called
// through the test host with any input count, output count, classes, flags,
// shapes, dimensions and element counts, inside and outside every limit.
// Built once per module: EDGEKIT_FUZZ_MODULE names its row in the contract
// table (contract/contracts.h), which says what the call must do;
// EDGEKIT_FUZZ_MODULE_PATH is its file (the environment variable of that name
// overrides it).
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

#include "arrays.h"
#include "contracts.h"
#include "fuzz_values.h"
#include "host_calls.h"
#include "mexloader.h"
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

namespace {

using harness::ArrayData;
using harness::ModuleContract;

const ModuleContract &thisModule() {
  static const ModuleContract *module = harness::contractNamed(EDGEKIT_FUZZ_MODULE);
  if (module == nullptr) {
    std::fprintf(stderr, "no contract for %s\n", EDGEKIT_FUZZ_MODULE);
    std::abort();
  }
  return *module;
}

MexEntry entry = nullptr;

constexpr std::uint64_t positionLimit = INT32_MAX;
// Arrays up to this many elements are allocated; larger ones are made without
// storage, and only when their counts are beyond the positions' limit, so that
// a module must refuse them without reading.
constexpr std::uint64_t allocationLimit = 1 << 14;
// The most profiles a profcost call is made with. Here a block of 8 takes
// about 400 ns (ASan checks the blocks' working storage on the stack), so the
// 2^31 - 1 profiles of an M x 0 X take some 100 s, far past the fuzzing
// timeout; the kernel and module tests make that call.
constexpr std::uint64_t profileLimit = std::uint64_t(1) << 22;

struct InputArray {
  ArrayData data;  // what was made, values as the class stores them
  mxArray *array;
  bool owned;  // false when it repeats an earlier input
  std::vector<unsigned char> bytesBefore;
  std::vector<double> imaginaryBefore;
};

// Rows or columns: small counts, the profile limits and either side of them,
// the profiles' blocks of 8 either side of a boundary, a whole contour's 200,
// counts of profiles either side of a block boundary far on, and counts at and
// beyond 32-bit positions.
std::uint64_t fuzzExtent(FuzzedDataProvider &input) {
  static const std::uint64_t large[] = {
      (1 << 20) + 1, profileLimit - 1,       positionLimit,         positionLimit + 1,
      UINT32_MAX,    std::uint64_t(1) << 32, std::uint64_t(1) << 33};
  switch (input.ConsumeIntegralInRange(0, 15)) {
    case 10:
      return input.PickValueInArray({6, 7, 8, 9, 16, 17, 50, 51, 52, 200});
    case 11:
    case 12:
      return input.ConsumeIntegralInRange(0, 60);
    case 13:
      return input.PickValueInArray(large);
    default:
      return input.ConsumeIntegralInRange(0, 12);
  }
}

testhostClass fuzzClass(FuzzedDataProvider &input) {
  if (input.ConsumeIntegralInRange(0, 7) != 0) {
    return testhostDouble;
  }
  // Any other class a user can pass.
  return static_cast<testhostClass>(input.ConsumeIntegralInRange<int>(1, testhostClassCount - 1));
}

std::vector<std::size_t> fuzzDims(FuzzedDataProvider &input) {
  switch (input.ConsumeIntegralInRange(0, 31)) {
    case 0: {
      // Rows and columns that fit 32 bits while their product does not.
      static const std::size_t shapes[][2] = {
          {65536, 32768}, {46341, 46341}, {2, std::size_t(1) << 30}, {std::size_t(1) << 30, 2}};
      const auto &shape = shapes[input.ConsumeIntegralInRange(0, 3)];
      return {shape[0], shape[1]};
    }
    case 1: {
      // Three or four dimensions, the last not 1 (the host drops trailing
      // singleton dimensions).
      std::vector<std::size_t> dims(static_cast<std::size_t>(input.ConsumeIntegralInRange(3, 4)));
      for (std::size_t &dim : dims) {
        dim = input.ConsumeIntegralInRange(0, 5);
      }
      dims.back() = input.ConsumeIntegralInRange(2, 5);
      return dims;
    }
    default: {
      std::size_t rows = fuzzExtent(input);
      std::size_t cols = fuzzExtent(input);
      if (rows > positionLimit + 1 && cols > positionLimit + 1) {
        cols = 1;  // keeps the product within 64 bits
      }
      const std::uint64_t count = std::uint64_t(rows) * cols;
      const bool beyondLimits =
          rows > positionLimit || cols > positionLimit || count > positionLimit;
      if (count > allocationLimit && !beyondLimits) {
        cols = allocationLimit / (rows == 0 ? 1 : rows);
      }
      return {rows, cols};
    }
  }
}

InputArray makeInput(FuzzedDataProvider &input) {
  InputArray made = {};
  ArrayData &data = made.data;
  data.cls = fuzzClass(input);
  const int flagBits = input.ConsumeIntegralInRange(0, 15);
  data.flags = (flagBits == 0 ? testhostSparse : 0) | (flagBits <= 2 ? testhostComplex : 0);
  data.dims = fuzzDims(input);
  const std::uint64_t count = harness::elementCount(data);
  const bool withData = count <= allocationLimit;
  if (!withData) {
    data.flags |= testhostNoData;
  } else if (harness::numericClass(data.cls) != nullptr) {
    // The first elements from the fuzzer, the rest a pattern of coordinates.
    for (std::uint64_t k = 0; k < count; ++k) {
      const double value =
          k < 64 ? fuzzCoordinate(input, 8) : 1.0 + static_cast<double>(k % 9) / 4.0;
      data.values.push_back(harness::storedValue(data.cls, value));
    }
    if ((data.flags & testhostComplex) && data.cls == testhostDouble) {
      data.imaginary.assign(count, std::numeric_limits<double>::quiet_NaN());
    }
  }
  made.array = harness::makeArray(data);
  made.owned = true;
  if (withData && count > 0) {
    const unsigned char *bytes = static_cast<const unsigned char *>(mxGetData(made.array));
    made.bytesBefore.assign(bytes, bytes + count * testhostElementSize(data.cls));
  }
  if (const double *imaginary = testhostImaginary(made.array)) {
    made.imaginaryBefore.assign(imaginary, imaginary + count);
  }
  return made;
}

void requireOutputShape(const ModuleContract &module, std::size_t o,
                        const std::vector<ArrayData> &in, const mxArray *output) {
  FUZZ_REQUIRE(mxIsDouble(output) && !mxIsSparse(output), "outputs are full double arrays");
  FUZZ_REQUIRE(testhostImaginary(output) == nullptr, "outputs are real");
  FUZZ_REQUIRE(mxGetM(output) == harness::outputRows(module, o, in) &&
                   mxGetN(output) == harness::outputColumns(module, o, in),
               "output rows and columns");
  const std::size_t ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(output));
  if (ndims > 2) {
    const int shapeOf = module.outputs[o].shapeOf;
    FUZZ_REQUIRE(
        shapeOf != harness::noInput && in[static_cast<std::size_t>(shapeOf)].dims.size() == ndims,
        "an output of more than two dimensions has its input's");
    for (std::size_t d = 0; d < ndims; ++d) {
      FUZZ_REQUIRE(static_cast<std::size_t>(mxGetDimensions(output)[d]) ==
                       in[static_cast<std::size_t>(shapeOf)].dims[d],
                   "an output of more than two dimensions has its input's");
    }
  }
}

// Whether an output the call gives, max(nlhs, 1) of them (the host always
// has the first slot), has more than `limit` elements.
bool outputsBeyond(const ModuleContract &module, int nlhs, const std::vector<ArrayData> &in,
                   std::uint64_t limit) {
  const std::size_t given = nlhs > 1 ? static_cast<std::size_t>(nlhs) : 1;
  for (std::size_t o = 0; o < module.outputs.size() && o < given; ++o) {
    const std::uint64_t elements =
        std::uint64_t(harness::outputRows(module, o, in)) * harness::outputColumns(module, o, in);
    if (elements > limit) {
      return true;
    }
  }
  return false;
}

// The outputs of a call that succeeded hold what the rule gives.
void requireOutputValues(const ModuleContract &module, int nlhs, const std::vector<ArrayData> &in,
                         mxArray *const *slots) {
  const harness::Outputs expected = module.reference(in, nlhs);
  for (std::size_t o = 0; o < expected.size(); ++o) {
    requireOutputShape(module, o, in, slots[o]);
    const double *got = mxGetPr(slots[o]);
    for (std::size_t k = 0; k < expected[o].size(); ++k) {
      const bool same = module.outputs[o].nanPayloadKept ? bitsOf(got[k]) == bitsOf(expected[o][k])
                                                         : sameResult(got[k], expected[o][k]);
      if (!same) {
        std::fprintf(stderr, "%s output %s, element %zu\n", module.name, module.outputs[o].name, k);
        fuzzFailure("an output element", got[k], expected[o][k]);
      }
    }
  }
}

void requireInputsUnchanged(const std::vector<InputArray> &inputs) {
  for (const InputArray &input : inputs) {
    if (!input.bytesBefore.empty()) {
      FUZZ_REQUIRE(std::memcmp(mxGetData(input.array), input.bytesBefore.data(),
                               input.bytesBefore.size()) == 0,
                   "the inputs' elements are unchanged");
    }
    if (!input.imaginaryBefore.empty()) {
      FUZZ_REQUIRE(sameBits(testhostImaginary(input.array), input.imaginaryBefore.data(),
                            input.imaginaryBefore.size()),
                   "imaginary parts of the inputs are unchanged");
    }
  }
}

// A refused call asked only questions: no output made, no data taken.
void requireRefusalLog() {
  const int length = testhostLogLength();
  FUZZ_REQUIRE(length > 0, "an error is raised through the host");
  for (int k = 0; k < length; ++k) {
    const char *function = testhostLogEntry(k).function;
    FUZZ_REQUIRE(harness::isHostFunction(function),
                 "only the host's declared functions are called");
    FUZZ_REQUIRE(std::strcmp(function, "mxCreateDoubleMatrix_700") != 0 &&
                     std::strcmp(function, "mxSetDimensions_700") != 0 &&
                     std::strcmp(function, "mxGetPr") != 0 &&
                     std::strcmp(function, "mxGetData") != 0,
                 "checks come before any output or data");
  }
  FUZZ_REQUIRE(std::strcmp(testhostLogEntry(length - 1).function, "mexErrMsgIdAndTxt") == 0,
               "the error is the last host call");
}

// The call in words, for reproducing a failure: EDGEKIT_FUZZ_DESCRIBE=1.
void describeCall(const char *module, int nlhs, const std::vector<InputArray> &inputs) {
  std::fprintf(stderr, "%s with nlhs %d, nrhs %zu:\n", module, nlhs, inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const InputArray &in = inputs[k];
    std::fprintf(stderr, "  input %zu: %s", k + 1, mxGetClassName(in.array));
    for (std::size_t d = 0; d < in.data.dims.size(); ++d) {
      std::fprintf(stderr, "%s%zu", d == 0 ? " " : " x ", in.data.dims[d]);
    }
    std::fprintf(stderr, "%s%s%s%s\n", (in.data.flags & testhostSparse) ? " sparse" : "",
                 (in.data.flags & testhostComplex) ? " complex" : "",
                 (in.data.flags & testhostNoData) ? " (no storage)" : "",
                 in.owned ? "" : " (repeats an earlier input)");
    for (std::size_t e = 0; e < in.data.values.size() && e < 16; ++e) {
      std::fprintf(stderr, "    %.17g\n", in.data.values[e]);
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
  thisModule();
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
  const ModuleContract &module = thisModule();
  const int moduleInputs = static_cast<int>(module.inputs.size());
  // Up to one past the most outputs a module gives, profcost's four.
  const int nlhs =
      input.ConsumeIntegralInRange(0, 31) == 0 ? -1 : input.ConsumeIntegralInRange(0, 5);
  const int nrhs =
      input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegralInRange(0, 7) : moduleInputs;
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
  std::vector<ArrayData> data;
  for (const InputArray &in : inputs) {
    data.push_back(in.data);
  }
  // A valid call with an output too large to allocate here (profcost on an
  // M x 0 X asking for PICKS of M rows) is not made: the memory is the
  // caller's, as asked for. With the cost alone it is, up to profileLimit
  // profiles.
  const bool tooManyProfiles = std::strcmp(module.name, "profcost") == 0 && !data.empty() &&
                               harness::rowCount(data[0]) > profileLimit;
  if (harness::expectedReasons(module, nlhs, data).empty() &&
      (outputsBeyond(module, nlhs, data, allocationLimit) || tooManyProfiles)) {
    for (const InputArray &in : inputs) {
      if (in.owned) {
        testhostDestroy(in.array);
      }
    }
    return 0;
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

  std::set<std::string> reasons;
  for (const std::string &reason : harness::expectedReasons(module, nlhs, data)) {
    reasons.insert(harness::identifier(module, reason));
  }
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
      FUZZ_REQUIRE(harness::isHostFunction(testhostLogEntry(k).function),
                   "only the host's declared functions are called");
    }
    for (std::size_t k = 0; k < outputSlots; ++k) {
      FUZZ_REQUIRE(plhs[k] != sentinel(k), "a call that returns fills every output slot");
      for (const InputArray &in : inputs) {
        FUZZ_REQUIRE(plhs[k] != in.array, "an output is a new array");
      }
    }
    requireOutputValues(module, nlhs, data, plhs.get());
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
