// Runs the fixed precision cases through one build's module files, loaded
// into the test host as the host loads them, and writes the bits of every
// output, one case per line:
//
//   <case name> <input hash> <output count> <hex bits>...
//
// Usage: precision_dump <module-dir> <suffix> <53|64|native> <out-file>
// 53 and 64 set the x87 precision before every call (32-bit Windows builds);
// native leaves the processor as it is.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mexloader.h"
#include "precision_cases.h"
#include "testhost.h"
#include "x87control.h"

namespace {

using precision::Case;
using precision::Matrix;

bool runCase(const Case &c, MexEntry entry, std::FILE *out) {
  std::vector<mxArray *> inputs;
  for (const Matrix &m : c.inputs) {
    inputs.push_back(testhostNewDouble(static_cast<size_t>(m.rows), static_cast<size_t>(m.cols),
                                       m.values.empty() ? nullptr : m.values.data()));
  }
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  std::vector<mxArray *> plhs(static_cast<size_t>(c.outputs), nullptr);
  applyHostX87Precision();
  const int raised =
      testhostCallModule(entry, c.outputs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  bool ok = raised == 0;
  if (!ok) {
    std::fprintf(stderr, "%s: raised %s: %s\n", c.name.c_str(), testhostErrorId(),
                 testhostErrorMessage());
  } else {
    // Read as bits: on x87 a double copied by value could lose its
    // signalling bit on the way.
    std::vector<std::uint64_t> bits;
    for (mxArray *output : plhs) {
      const double *data = mxGetPr(output);
      const size_t count = mxGetNumberOfElements(output);
      const size_t start = bits.size();
      bits.resize(start + count);
      std::memcpy(bits.data() + start, data, count * sizeof(double));
    }
    std::fprintf(out, "%s %016" PRIx64 " %zu", c.name.c_str(), precision::inputHash(c),
                 bits.size());
    for (std::uint64_t b : bits) {
      std::fprintf(out, " %016" PRIx64, b);
    }
    std::fprintf(out, "\n");
  }
  for (mxArray *output : plhs) {
    testhostDestroy(output);
  }
  for (mxArray *input : inputs) {
    testhostDestroy(input);
  }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  X87Precision chosen = x87Unchanged;
  if (argc != 5 || (std::strcmp(argv[3], "native") != 0 && !parseX87Precision(argv[3], &chosen))) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> <53|64|native> <out-file>\n", argv[0]);
    return 2;
  }
  setHostX87Precision(chosen);
  const std::string dir = argv[1];
  const std::string suffix = argv[2];
  const char *names[] = {"bisample", "limitxy", "profcost"};
  MexEntry entries[3];
  for (int k = 0; k < 3; ++k) {
    std::string error;
    entries[k] = loadMexEntry(dir + "/" + names[k] + suffix, &error);
    if (entries[k] == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  // Binary: the same bytes on every platform, no CR before each newline on
  // Windows, so that two dumps compare as files.
  std::FILE *out = std::fopen(argv[4], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 2;
  }
  int failed = 0;
  const std::vector<Case> cases = precision::precisionCases();
  for (const Case &c : cases) {
    failed += runCase(c, entries[c.module], out) ? 0 : 1;
  }
  // The unit must hold the setting the cases were meant to run at.
  const int bits = currentX87PrecisionBits();
  if (chosen != x87Unchanged && bits != (chosen == x87Precision53 ? 53 : 64)) {
    std::fprintf(stderr, "x87 precision is %d bits after the calls\n", bits);
    ++failed;
  }
  std::fclose(out);
  std::printf("%zu cases dumped to %s (x87 precision: %s), %d failed\n", cases.size(), argv[4],
              argv[3], failed);
  return failed == 0 ? 0 : 1;
}
