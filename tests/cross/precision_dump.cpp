// Runs the fixed precision cases through one build's module files, loaded
// into the test host as the host loads them, and writes the bits of every
// output, one case per line:
//
//   <case name> <input hash> <output count> <hex bits>...
//
// Usage: precision_dump <module-dir> <suffix> <53|64|native> <out-file>
// 53 and 64 set the x87 precision before every call (32-bit Windows builds);
// native leaves the processor as it is.
//
//        precision_dump --inputs <out-file>
// writes the cases' calls instead, for a host that runs them itself
// (octave/tests/precision_dump.m writes the same dump from Octave). Per case,
// little-endian: the line's start "<case name> <input hash>", the module's
// name, the output count, the input count, then each input's rows, columns
// and column-major doubles; every count and length a uint32.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arrays.h"
#include "modules.h"
#include "precision_cases.h"
#include "testhost.h"
#include "x87control.h"

namespace {

using precision::Case;
using precision::Matrix;

std::string lineStart(const Case &c) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, precision::inputHash(c));
  return c.name + " " + hash;
}

bool runCase(const Case &c, MexEntry entry, std::FILE *out) {
  std::vector<harness::ArrayData> data;
  for (const Matrix &m : c.inputs) {
    data.push_back(precision::arrayOf(m));
  }
  const std::vector<mxArray *> inputs = harness::makeArrays(data);
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  const int nlhs = precision::outputsAskedFor(c);
  std::vector<mxArray *> plhs(static_cast<size_t>(nlhs), nullptr);
  applyHostX87Precision();
  const int raised =
      testhostCallModule(entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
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
    std::fprintf(out, "%s %zu", lineStart(c).c_str(), bits.size());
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

void writeCount(std::FILE *out, size_t count) {
  const std::uint32_t value = static_cast<std::uint32_t>(count);
  const unsigned char bytes[] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  std::fwrite(bytes, 1, sizeof bytes, out);
}

void writeText(std::FILE *out, const std::string &text) {
  writeCount(out, text.size());
  std::fwrite(text.data(), 1, text.size(), out);
}

// The calls of every case, in the layout described at the top.
int writeInputs(const char *path) {
  static_assert(sizeof(double) == 8, "doubles are written as they are stored");
  std::FILE *out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 2;
  }
  const std::vector<Case> cases = precision::precisionCases();
  for (const Case &c : cases) {
    writeText(out, lineStart(c));
    writeText(out, c.module->name);
    writeCount(out, static_cast<size_t>(precision::outputsAskedFor(c)));
    writeCount(out, c.inputs.size());
    for (const Matrix &m : c.inputs) {
      writeCount(out, static_cast<size_t>(m.rows));
      writeCount(out, static_cast<size_t>(m.cols));
      // x86 stores doubles little-endian, the layout's order.
      std::fwrite(m.values.data(), sizeof(double), m.values.size(), out);
    }
  }
  const bool written = std::fclose(out) == 0;
  std::printf("%zu cases written to %s\n", cases.size(), path);
  return written ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--inputs") == 0) {
    return harness::registryAgrees() ? writeInputs(argv[2]) : 2;
  }
  X87Precision chosen = x87Unchanged;
  if (argc != 5 || (std::strcmp(argv[3], "native") != 0 && !parseX87Precision(argv[3], &chosen))) {
    std::fprintf(stderr,
                 "usage: %s <module-dir> <suffix> <53|64|native> <out-file>\n"
                 "       %s --inputs <out-file>\n",
                 argv[0], argv[0]);
    return 2;
  }
  setHostX87Precision(chosen);
  harness::ModuleEntries modules;
  if (!harness::loadModules(argv[1], argv[2], &modules)) {
    return 2;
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
    failed += runCase(c, modules.of(*c.module), out) ? 0 : 1;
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
