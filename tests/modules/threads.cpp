// Module calls from several host threads at once, as hosts with worker pools
// make them. For each module, a fresh copy of its file is loaded and 8
// threads, released together, make its very first call at the same moment
// and then thousands more: small and large inputs and misfits, in an order of
// each thread's own, all made from the module's row in the contract table
// (contract/contracts.h). Every call's outputs (bits and shapes), error identifier
// and message, and the host calls it made are compared with a one-thread run
// of the same call on the module file itself. The inputs are shared by
// all threads, read only, as a host shares one image among its workers.
//
// Usage: module_threads <module-dir> <suffix> <copy-dir> [53|64]
// The fresh copies of the module files are written to <copy-dir>; the last
// argument sets the x87 precision before every call (32-bit Windows hosts).
// Plain C++ without a test framework, so that it builds for every target.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "contract_calls.h"
#include "mexloader.h"
#include "registry.h"
#include "testhost.h"
#include "x87control.h"

#if defined(_WIN32)
#include <windows.h>  // mingw's win32 thread model has no std::thread
#else
#include <thread>
#endif

namespace {

using harness::ArrayData;
using harness::ModuleContract;

const int threadCount = 8;
const int roundsPerModule = 2;    // each on a fresh copy of the module file
const int callsPerThread = 1500;  // per module and round

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// --- calls -------------------------------------------------------------------

struct CallCase {
  std::string what;
  int nlhs;
  std::vector<const mxArray *> inputs;
  bool large;  // drawn less often
};

// What a call did, in a form two runs can be compared by: the error, the
// host calls in order (arrays named by their role), the output shapes, and
// the output bits.
struct Outcome {
  std::string trace;
  std::vector<std::uint64_t> bits;
};

std::string arrayRole(const mxArray *array, const CallCase &c, const std::vector<mxArray *> &out) {
  if (array == nullptr) {
    return "";
  }
  for (size_t k = 0; k < c.inputs.size(); ++k) {
    if (array == c.inputs[k]) {
      return "in" + std::to_string(k);
    }
  }
  for (size_t k = 0; k < out.size(); ++k) {
    if (array == out[k]) {
      return "out" + std::to_string(k);
    }
  }
  return "other";
}

Outcome perform(MexEntry entry, const CallCase &c) {
  const int slots = c.nlhs > 1 ? c.nlhs : 1;
  std::vector<mxArray *> plhs(static_cast<size_t>(slots), nullptr);
  std::vector<const mxArray *> prhs = c.inputs;
  testhostClearLog();
  applyHostX87Precision();
  const bool raised = testhostCallModule(entry, c.nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                         prhs.empty() ? nullptr : prhs.data()) != 0;
  Outcome outcome;
  std::string &trace = outcome.trace;
  if (raised) {
    trace += std::string("raised ") + testhostErrorId() + ": " + testhostErrorMessage() + "\n";
  }
  const int logLength = testhostLogLength();
  for (int k = 0; k < logLength; ++k) {
    const testhostCall call = testhostLogEntry(k);
    trace += std::string(call.function) + "(" + arrayRole(call.array, c, plhs) + ") " +
             std::to_string(call.m) + " " + std::to_string(call.n) + "\n";
  }
  for (mxArray *output : plhs) {
    if (output == nullptr) {
      trace += "no output\n";
      continue;
    }
    const size_t m = mxGetM(output);
    const size_t n = mxGetN(output);
    trace += "output " + std::to_string(m) + " x " + std::to_string(n) + "\n";
    // Read as bits: on x87 a double copied by value could lose its
    // signalling bit on the way.
    const size_t start = outcome.bits.size();
    outcome.bits.resize(start + m * n);
    if (m * n > 0) {
      std::memcpy(outcome.bits.data() + start, mxGetPr(output), m * n * sizeof(double));
    }
    testhostDestroy(output);
  }
  return outcome;
}

// --- calls from the contract table ------------------------------------------

std::vector<const mxArray *> allInputs;  // destroyed at the end

std::vector<const mxArray *> arraysOf(const std::vector<ArrayData> &inputs) {
  const std::vector<mxArray *> made = harness::makeArrays(inputs);
  allInputs.insert(allInputs.end(), made.begin(), made.end());
  return std::vector<const mxArray *>(made.begin(), made.end());
}

// Coordinates over [-2, limit + 2], so that some points fall outside the
// image, with now and then a NaN or an infinity and whole numbers.
std::vector<double> coordinates(std::mt19937 &random, size_t count, double limit) {
  std::uniform_real_distribution<double> spread(-2.0, limit + 2.0);
  std::vector<double> values(count);
  for (size_t k = 0; k < count; ++k) {
    switch (random() % 64) {
      case 0:
        values[k] = nan;
        break;
      case 1:
        values[k] = random() % 2 ? inf : -inf;
        break;
      case 2:
        values[k] = static_cast<double>(random() % (static_cast<unsigned>(limit) + 1));
        break;
      default:
        values[k] = spread(random);
    }
  }
  return values;
}

// The valid call with the first input's elements set to `count` (the other
// limits met again), and every double input that pairs with it element by
// element in the valid call drawn at random over the valid values' range.
std::vector<ArrayData> pointsCall(std::mt19937 &random, const ModuleContract &module,
                                  size_t count) {
  const std::vector<ArrayData> valid = module.validInputs();
  std::vector<ArrayData> inputs = valid;
  harness::setCount(inputs, {0, harness::elementsOf}, count, valid);
  harness::meetOtherLimits(module, nullptr, inputs, valid);
  for (size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].cls != testhostDouble ||
        harness::elementCount(valid[k]) != harness::elementCount(valid[0])) {
      continue;
    }
    double limit = 1;
    for (double v : valid[k].values) {
      limit = std::isfinite(v) && v > limit ? v : limit;
    }
    inputs[k].values = coordinates(random, harness::elementCount(inputs[k]), limit);
  }
  return inputs;
}

// Each module's calls, from its contract row: the valid call first, with
// every output count, in every accepted class and at several sizes (large
// ones drawn less often), and a misfit of every kind the row names.
std::vector<CallCase> casesOf(std::mt19937 &random, const ModuleContract &module) {
  const std::vector<ArrayData> valid = module.validInputs();
  const int outputs = static_cast<int>(module.outputs.size());
  std::vector<CallCase> cases;
  for (int nlhs = outputs; nlhs >= 0; --nlhs) {
    cases.push_back({"valid, nlhs " + std::to_string(nlhs), nlhs, arraysOf(valid), false});
  }
  for (size_t k = 0; k < valid.size(); ++k) {
    for (testhostClass cls : module.inputs[k].classes) {
      if (cls != testhostDouble) {
        std::vector<ArrayData> in = valid;
        in[k] = harness::inClass(valid[k], cls);
        cases.push_back({std::string(module.inputs[k].name) + " of an accepted class", outputs,
                         arraysOf(in), false});
      }
    }
  }
  for (size_t count : {size_t{1}, size_t{15}, size_t{64}, size_t{10000}, size_t{100000}}) {
    cases.push_back({std::to_string(count) + " points", outputs,
                     arraysOf(pointsCall(random, module, count)), count >= 10000});
  }

  const std::vector<ArrayData> fewer(valid.begin(), valid.end() - 1);
  cases.push_back({"nargin", outputs, arraysOf(fewer), false});
  cases.push_back({"nargout", outputs + 1, arraysOf(valid), false});
  const size_t huge = size_t{1} << 31;
  std::vector<ArrayData> in = valid;
  in[0] = harness::arrayOf(testhostChar, 1, 7, 0);
  cases.push_back({"another class", outputs, arraysOf(in), false});
  in[0] = harness::arrayOf(testhostDouble, 4, 4, testhostSparse);
  cases.push_back({"sparse", outputs, arraysOf(in), false});
  in[0] = harness::arrayOf(testhostDouble, huge, 1, testhostNoData);
  cases.push_back({"tooLarge", outputs, arraysOf(in), false});
  for (const harness::Limit &limit : module.limits) {
    const bool belowZero =
        limit.direction == harness::atLeast &&
        harness::boundOf(limit, harness::atLimit(module, limit, harness::atEdge)) == 0;
    if (!belowZero) {
      cases.push_back(
          {limit.reason, outputs, arraysOf(harness::atLimit(module, limit, harness::past)), false});
    }
  }
  return cases;
}

// --- threads -----------------------------------------------------------------

// Releases every thread at once: each counts itself in and spins until all
// have, so the first calls start as close together as the machine allows.
struct Barrier {
  std::atomic<int> arrived{0};
  void wait(int count) {
    arrived.fetch_add(1);
    while (arrived.load() < count) {
    }
  }
};

struct Worker {
  int index;
  MexEntry entry;
  const std::vector<CallCase> *cases;
  const std::vector<Outcome> *expected;
  Barrier *start;
  int calls = 0;
  int mismatches = 0;
  std::string firstMismatch;

  // The first call is a valid one, so that every thread reaches the kernels
  // on it; then cases at random, large ones one time in 32.
  void run() {
    std::mt19937 random(static_cast<unsigned>(1000 + index));
    std::vector<size_t> small, large;
    for (size_t k = 0; k < cases->size(); ++k) {
      ((*cases)[k].large ? large : small).push_back(k);
    }
    start->wait(threadCount);
    for (int call = 0; call < callsPerThread; ++call) {
      size_t which = 0;
      if (call > 0) {
        const bool pickLarge = !large.empty() && random() % 32 == 0;
        const std::vector<size_t> &pool = pickLarge ? large : small;
        which = pool[random() % pool.size()];
      }
      const Outcome got = perform(entry, (*cases)[which]);
      ++calls;
      const Outcome &want = (*expected)[which];
      if (got.trace != want.trace || got.bits != want.bits) {
        if (mismatches++ == 0) {
          firstMismatch = "call " + std::to_string(call) + ", case \"" + (*cases)[which].what +
                          "\":\n  got:\n" + got.trace + "  expected:\n" + want.trace;
        }
      }
    }
  }
};

#if defined(_WIN32)
DWORD WINAPI workerMain(void *worker) {
  static_cast<Worker *>(worker)->run();
  return 0;
}

void runAll(std::vector<Worker> &workers) {
  std::vector<HANDLE> handles;
  for (Worker &worker : workers) {
    handles.push_back(CreateThread(nullptr, 0, workerMain, &worker, 0, nullptr));
  }
  WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
  for (HANDLE handle : handles) {
    CloseHandle(handle);
  }
}
#else
void runAll(std::vector<Worker> &workers) {
  std::vector<std::thread> threads;
  for (Worker &worker : workers) {
    threads.emplace_back([&worker] { worker.run(); });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
}
#endif

// --- loading -----------------------------------------------------------------

bool copyFile(const std::string &from, const std::string &to) {
  std::FILE *in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) {
    return false;
  }
  std::FILE *out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[1 << 16];
  size_t got;
  while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    ok = std::fwrite(buffer, 1, got, out) == got;
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out != nullptr) {
    ok = std::fclose(out) == 0 && ok;
  }
  return ok;
}

MexEntry load(const std::string &file) {
  std::string error;
  MexEntry entry = loadMexEntry(file, &error);
  if (entry == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  return entry;
}

// A copy under a name of its own is a new module to the loader, with state of
// its own, however many copies are loaded already.
MexEntry loadFreshCopy(const std::string &file, const std::string &copy) {
  if (!copyFile(file, copy)) {
    std::fprintf(stderr, "cannot copy %s to %s\n", file.c_str(), copy.c_str());
    return nullptr;
  }
  return load(copy);
}

}  // namespace

int main(int argc, char **argv) {
  X87Precision precision = x87Unchanged;
  if (argc != 4 && !(argc == 5 && parseX87Precision(argv[4], &precision))) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> <copy-dir> [53|64]\n", argv[0]);
    return 2;
  }
  setHostX87Precision(precision);
  if (!harness::registryAgrees()) {
    return 2;
  }
  const std::string dir = argv[1];
  const std::string suffix = argv[2];
  const std::string copyDir = argv[3];

  std::mt19937 random(20261218);
  int failed = 0;
  long long totalCalls = 0;
  for (const char *moduleName : harness::buildModules) {
    const std::string name = moduleName;
    const std::vector<CallCase> cases = casesOf(random, *harness::contractNamed(name));
    const std::string file = dir + "/" + name + suffix;
    const MexEntry reference = load(file);
    if (reference == nullptr) {
      return 2;
    }
    std::vector<Outcome> expected;
    for (const CallCase &c : cases) {
      expected.push_back(perform(reference, c));
    }

    for (int round = 0; round < roundsPerModule; ++round) {
      const std::string copy =
          copyDir + "/threads-" + name + "-" + std::to_string(round + 1) + suffix;
      const MexEntry entry = loadFreshCopy(file, copy);
      if (entry == nullptr) {
        return 2;
      }
      Barrier start;
      std::vector<Worker> workers;
      for (int t = 0; t < threadCount; ++t) {
        workers.push_back({t, entry, &cases, &expected, &start, 0, 0, {}});
      }
      runAll(workers);
      int mismatches = 0;
      for (const Worker &worker : workers) {
        totalCalls += worker.calls;
        mismatches += worker.mismatches;
        if (worker.mismatches > 0) {
          std::printf("  thread %d: %d calls differ from one thread's, first %s", worker.index,
                      worker.mismatches, worker.firstMismatch.c_str());
        }
      }
      const bool ok = mismatches == 0;
      std::printf("%s %s, fresh copy %d: %d threads x %d calls as on one thread\n",
                  ok ? "PASS" : "FAIL", name.c_str(), round + 1, threadCount, callsPerThread);
      failed += ok ? 0 : 1;
    }
  }

  // Every array made on any thread was destroyed, on whichever thread: the
  // count is the process's.
  for (const mxArray *input : allInputs) {
    testhostDestroy(const_cast<mxArray *>(input));
  }
  const int live = testhostLiveArrays();
  if (live != 0) {
    std::printf("FAIL %d arrays still live at the end\n", live);
    ++failed;
  }
  std::printf("%lld calls on %d threads, %d failed\n", totalCalls, threadCount, failed);
  return failed == 0 ? 0 : 1;
}
