// The conformance program's framework: checks that count failures without
// stopping, a guarded call into a module through the test host, and the check
// of the host calls a valid call makes. The cases are in conformance.cpp.
#ifndef EDGEKIT_CONFORMANCE_FRAMEWORK_H
#define EDGEKIT_CONFORMANCE_FRAMEWORK_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "bits.h"
#include "host_calls.h"
#include "modules.h"
#include "testhost.h"
#include "x87control.h"

namespace conformance {

inline int failedChecks = 0;

inline void check(bool ok, const char *what, int line) {
  if (!ok) {
    ++failedChecks;
    std::printf("    line %d: %s\n", line, what);
  }
}
#define CHECK(condition) conformance::check((condition), #condition, __LINE__)

// The modules under test, loaded by main.
inline harness::ModuleEntries modules;

inline MexEntry entryOf(const harness::ModuleContract &module) { return modules.of(module); }

inline std::vector<double> values(const mxArray *a) { return harness::doubleValues(a); }

struct Snapshot {
  std::vector<double> real;
  std::vector<double> imaginary;
};

inline Snapshot snapshot(const mxArray *a) {
  Snapshot s;
  if (!mxIsDouble(a)) {
    return s;
  }
  s.real = values(a);
  if (const double *imaginary = testhostImaginary(a)) {
    s.imaginary.assign(imaginary, imaginary + mxGetNumberOfElements(a));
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

inline mxArray *const untouched = reinterpret_cast<mxArray *>(std::uintptr_t{0x5a5a5a5a});

// Calls a module with max(nlhs, 1) output slots, the number a host gives, and
// checks around it what must hold for every call, valid or not: inputs
// unchanged, nothing written past the slots, nothing made before an error.
inline Call invoke(MexEntry entry, int nlhs, const std::vector<const mxArray *> &inputs) {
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
      CHECK(std::strcmp(entry.function, "mxGetData") != 0);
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

inline void release(Call &call) {
  for (mxArray *output : call.outputs) {
    testhostDestroy(output);
  }
  call.outputs.clear();
}

inline void release(const std::vector<const mxArray *> &inputs) {
  for (const mxArray *input : inputs) {
    testhostDestroy(const_cast<mxArray *>(input));
  }
}

// Inputs for the cases worked out by hand.
inline mxArray *matrix(size_t m, size_t n, const std::vector<double> &values) {
  return testhostNewDouble(m, n, values.empty() ? nullptr : values.data());
}

inline mxArray *row(const std::vector<double> &values) { return matrix(1, values.size(), values); }

inline mxArray *scalar(double value) { return matrix(1, 1, {value}); }

inline mxArray *empty() { return matrix(0, 0, {}); }

// The 2 x 2 image with rows (1, 2) and (3, 4).
inline mxArray *image2x2() { return matrix(2, 2, {1, 3, 2, 4}); }

inline bool hasShape(const mxArray *a, size_t m, size_t n) {
  return a != nullptr && mxGetM(a) == m && mxGetN(a) == n;
}

// --- host calls of a valid call ------------------------------------------------

struct Expected {
  const char *function;
  const mxArray *array;  // null: the array the module created (checked apart)
  long long m, n;
};

// The log must be argument checks (queries only) followed by exactly the
// expected sequence. Entries of the sequence with a null array stand for the
// k-th output, created by the module in that order.
inline void checkHostCalls(const std::vector<Expected> &expected, const Call &call) {
  const std::vector<testhostCall> &log = call.log;
  const std::vector<mxArray *> &outputs = call.outputs;
  CHECK(log.size() >= expected.size());
  if (log.size() < expected.size()) {
    return;
  }
  const size_t start = log.size() - expected.size();
  for (size_t k = 0; k < start; ++k) {
    CHECK(harness::isHostQuery(log[k].function));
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

inline Expected query(const char *function, const mxArray *a) { return {function, a, 0, 0}; }
inline Expected create(long long m, long long n) {
  return {"mxCreateDoubleMatrix_700", nullptr, m, n};
}
inline Expected dataOf(const char *function, const mxArray *a) { return {function, a, 0, 0}; }
inline Expected dataOfOutput(long long k) { return {"mxGetPr", nullptr, k, 0}; }

// --- running the cases -----------------------------------------------------------

struct Case {
  const char *name;
  void (*run)();
};

// The cases a module's own file (conformance_<module>.cpp) adds, run after
// the ones from the contract table in the order of their names.
inline std::vector<Case> &handCases() {
  static std::vector<Case> cases;
  return cases;
}

struct HandCases {
  HandCases(std::initializer_list<Case> cases) {
    handCases().insert(handCases().end(), cases.begin(), cases.end());
  }
};

// Loads the modules, runs every case, then the hand cases, and prints one
// line for each; the exit status of the program.
inline int runCases(int argc, char **argv, std::vector<Case> cases) {
  X87Precision precision = x87Unchanged;
  if (argc != 3 && !(argc == 4 && parseX87Precision(argv[3], &precision))) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> [53|64]\n", argv[0]);
    return 2;
  }
  setHostX87Precision(precision);
  if (!harness::loadModules(argv[1], argv[2], &modules)) {
    return 2;
  }
  std::vector<Case> byName = handCases();
  std::sort(byName.begin(), byName.end(),
            [](const Case &a, const Case &b) { return std::strcmp(a.name, b.name) < 0; });
  cases.insert(cases.end(), byName.begin(), byName.end());
  int passed = 0;
  int failed = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const int before = failedChecks;
    cases[k].run();
    const bool ok = failedChecks == before;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", cases[k].name);
    ok ? ++passed : ++failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace conformance

#endif
