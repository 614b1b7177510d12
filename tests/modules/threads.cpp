// Module calls from several host threads at once, as hosts with worker pools
// make them. For each module, a fresh copy of its file is loaded and 8
// threads, released together, make its very first call at the same moment
// and then thousands more: small and large inputs and misfits, in an order of
// each thread's own. Every call's outputs (bits and shapes), error identifier
// and message, and the host calls it made are compared with a one-thread run
// of the same call on the module file itself. The inputs are shared by
// all threads, read only, as a host shares one image among its workers.
//
// Usage: module_threads <module-dir> <suffix> <copy-dir> [53|64]
// The fresh copies of the module files are written to <copy-dir>; the last
// argument sets the x87 precision before every call (32-bit Windows hosts).
// Plain C++ without a test framework, so that it builds for every target.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mexloader.h"
#include "testhost.h"
#include "x87control.h"

#if defined(_WIN32)
#include <windows.h>  // mingw's win32 thread model has no std::thread
#else
#include <thread>
#endif

namespace {

const int threadCount = 8;
const int roundsPerModule = 2;    // each on a fresh copy of the module file
const int callsPerThread = 1500;  // per module and round

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// --- calls -------------------------------------------------------------------

enum Module { BISAMPLE, LIMITXY, PROFCOST, MODULE_COUNT };
const char *const moduleNames[MODULE_COUNT] = {"bisample", "limitxy", "profcost"};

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

// --- inputs ------------------------------------------------------------------

std::vector<const mxArray *> allInputs;  // destroyed at the end

const mxArray *keep(mxArray *array) {
  allInputs.push_back(array);
  return array;
}

const mxArray *matrix(size_t m, size_t n, const std::vector<double> &values) {
  return keep(testhostNewDouble(m, n, values.empty() ? nullptr : values.data()));
}

const mxArray *scalar(double value) { return matrix(1, 1, {value}); }

const mxArray *ofClass(testhostClass cls, size_t m, size_t n, int flags) {
  return keep(testhostNewArray(cls, m, n, flags));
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

const mxArray *image(std::mt19937 &random, size_t rows, size_t cols) {
  std::uniform_real_distribution<double> level(-1000.0, 1000.0);
  std::vector<double> values(rows * cols);
  for (double &v : values) {
    v = level(random);
  }
  return matrix(rows, cols, values);
}

const size_t huge = size_t{1} << 31;

std::vector<CallCase> bisampleCases(std::mt19937 &random) {
  const mxArray *small = image(random, 16, 12);
  const mxArray *big = image(random, 256, 320);
  std::vector<CallCase> cases;
  const size_t smallShapes[][2] = {{1, 7}, {3, 5}, {8, 8}, {1, 1}};
  for (const auto &shape : smallShapes) {
    const size_t count = shape[0] * shape[1];
    cases.push_back({"small",
                     1,
                     {matrix(shape[0], shape[1], coordinates(random, count, 12)),
                      matrix(shape[1], shape[0], coordinates(random, count, 16)), small},
                     false});
  }
  for (size_t count : {size_t{10000}, size_t{33333}, size_t{100000}}) {
    cases.push_back({std::to_string(count) + " points",
                     1,
                     {matrix(1, count, coordinates(random, count, 320)),
                      matrix(count, 1, coordinates(random, count, 256)), big},
                     true});
  }
  const std::vector<const mxArray *> valid = cases[0].inputs;
  const mxArray *x = valid[0];
  const mxArray *y = valid[1];
  cases.push_back({"nargin", 1, {x, y}, false});
  cases.push_back({"nargout", 2, valid, false});
  cases.push_back({"notDouble", 1, {x, ofClass(testhostChar, 1, 7, 0), small}, false});
  cases.push_back({"sparse", 1, {x, y, ofClass(testhostDouble, 4, 4, testhostSparse)}, false});
  cases.push_back({"shortY", 1, {x, matrix(1, 3, {1, 2, 3}), small}, false});
  cases.push_back(
      {"tooLarge", 1, {ofClass(testhostDouble, huge, 1, testhostNoData), y, small}, false});
  return cases;
}

std::vector<CallCase> limitxyCases(std::mt19937 &random) {
  std::vector<CallCase> cases;
  const size_t counts[] = {7, 15, 64, 1};
  for (size_t count : counts) {
    cases.push_back({"small",
                     2,
                     {matrix(1, count, coordinates(random, count, 12)),
                      matrix(count, 1, coordinates(random, count, 16)), scalar(12), scalar(16)},
                     false});
  }
  cases.push_back({"one output", 1, cases[1].inputs, false});
  cases.push_back(
      {"NaN bound", 2, {cases[2].inputs[0], cases[2].inputs[1], scalar(nan), scalar(0.5)}, false});
  for (size_t count : {size_t{10000}, size_t{100000}}) {
    cases.push_back(
        {std::to_string(count) + " points",
         2,
         {matrix(200, count / 200, coordinates(random, count, 320)),
          matrix(count / 200, 200, coordinates(random, count, 256)), scalar(320), scalar(256)},
         true});
  }
  const std::vector<const mxArray *> valid = cases[0].inputs;
  cases.push_back({"nargin", 2, {valid[0], valid[1], valid[2]}, false});
  cases.push_back({"nargout", 3, valid, false});
  cases.push_back(
      {"notDouble", 2, {valid[0], valid[1], ofClass(testhostInt32, 1, 1, 0), valid[3]}, false});
  cases.push_back({"emptyBound", 2, {valid[0], valid[1], valid[2], matrix(0, 1, {})}, false});
  cases.push_back({"shortY", 2, {valid[0], matrix(1, 2, {1, 2}), valid[2], valid[3]}, false});
  return cases;
}

std::vector<CallCase> profcostCases(std::mt19937 &random) {
  const mxArray *big = image(random, 256, 320);
  std::vector<CallCase> cases;
  struct Shape {
    size_t profiles, samples;
    bool large;
  };
  const Shape shapes[] = {{1, 11, false}, {3, 7, false}, {8, 51, true}, {5, 33, false}};
  for (const Shape &shape : shapes) {
    const size_t count = shape.profiles * shape.samples;
    std::vector<double> positions(shape.samples - 3);
    for (size_t j = 0; j < positions.size(); ++j) {
      positions[j] = 0.5 * static_cast<double>(j);
    }
    cases.push_back({std::to_string(shape.profiles) + " x " + std::to_string(shape.samples),
                     2,
                     {matrix(shape.profiles, shape.samples, coordinates(random, count, 320)),
                      matrix(shape.profiles, shape.samples, coordinates(random, count, 256)),
                      matrix(1, positions.size(), positions), scalar(3), big},
                     shape.large});
  }
  cases.push_back({"cost only", 1, cases[0].inputs, false});
  const std::vector<const mxArray *> valid = cases[0].inputs;
  cases.push_back({"nargin", 2, {valid[0], valid[1], valid[2], valid[3]}, false});
  cases.push_back({"nargout", 3, valid, false});
  cases.push_back({"tooManyProfiles",
                   2,
                   {matrix(9, 7, std::vector<double>(63, 1.5)),
                    matrix(9, 7, std::vector<double>(63, 1.5)), valid[2], valid[3], valid[4]},
                   false});
  cases.push_back({"tooManySamples",
                   2,
                   {matrix(1, 52, std::vector<double>(52, 1.5)),
                    matrix(1, 52, std::vector<double>(52, 1.5)), valid[2], valid[3], valid[4]},
                   false});
  cases.push_back(
      {"shortP", 2, {valid[0], valid[1], matrix(1, 3, {0, 1, 2}), valid[3], valid[4]}, false});
  cases.push_back({"emptyR", 2, {valid[0], valid[1], valid[2], matrix(0, 0, {}), valid[4]}, false});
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
  const std::string dir = argv[1];
  const std::string suffix = argv[2];
  const std::string copyDir = argv[3];

  std::mt19937 random(20261218);
  std::vector<CallCase> cases[MODULE_COUNT] = {bisampleCases(random), limitxyCases(random),
                                               profcostCases(random)};
  int failed = 0;
  long long totalCalls = 0;
  for (int module = 0; module < MODULE_COUNT; ++module) {
    const std::string name = moduleNames[module];
    const std::string file = dir + "/" + name + suffix;
    const MexEntry reference = load(file);
    if (reference == nullptr) {
      return 2;
    }
    std::vector<Outcome> expected;
    for (const CallCase &c : cases[module]) {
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
        workers.push_back({t, entry, &cases[module], &expected, &start, 0, 0, {}});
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
