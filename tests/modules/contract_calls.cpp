// Writes each module's valid call from its contract row as an Octave function
// file, so that the Octave suite calls the same modules with the same inputs
// and expects the rule's outputs without a table of its own:
//
//   modules = contract_calls ()   one element per module, in the build's order:
//     name      the module
//     inputs    the valid call's inputs (doubles)
//     result    its first output as the rule gives it
//     outputs   how many outputs the module gives
//     image     per input, whether it takes every image class
//     limits    the reasons of the module's own limits
//
// Usage: contract_calls <out-file.m>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "registry.h"

namespace {

using harness::ModuleContract;

// A double exactly, as Octave reads it back: hexadecimal bits through
// typecast, and the common values as they are written.
std::string literal(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15 && !std::signbit(value)) {
    return std::to_string(static_cast<long long>(value));
  }
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "typecast(uint64(0x%016" PRIx64 "), \"double\")", bits);
  return text;
}

std::string matrix(std::size_t rows, std::size_t cols, const std::vector<double> &values) {
  std::string text = "reshape([";
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += (k == 0 ? "" : " ") + literal(values[k]);
  }
  return text + "], " + std::to_string(rows) + ", " + std::to_string(cols) + ")";
}

bool writeModule(std::FILE *out, const ModuleContract &module) {
  const std::vector<harness::ArrayData> inputs = module.validInputs();
  std::string text =
      "  modules(end+1) = struct (\"name\", \"" + std::string(module.name) + "\", \"inputs\", {{";
  std::string image;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].cls != testhostDouble || inputs[k].dims.size() != 2) {
      std::fprintf(stderr, "%s: input %zu of the valid call is not a double matrix\n", module.name,
                   k + 1);
      return false;
    }
    text += (k == 0 ? "" : ", ") +
            matrix(harness::rowCount(inputs[k]), harness::columnCount(inputs[k]), inputs[k].values);
    image += module.inputs[k].classes.size() > 1 ? " true" : " false";
  }
  const harness::Outputs result = module.reference(inputs, 1);
  text += "}}, ...\n    \"result\", " +
          matrix(harness::outputRows(module, 0, inputs), harness::outputColumns(module, 0, inputs),
                 result[0]) +
          ", \"outputs\", " + std::to_string(module.outputs.size()) + ", \"image\", [" + image +
          " ], ...\n    \"limits\", {{";
  for (std::size_t k = 0; k < module.limits.size(); ++k) {
    text += std::string(k == 0 ? "" : ", ") + "\"" + module.limits[k].reason + "\"";
  }
  text += "}});\n";
  return std::fputs(text.c_str(), out) >= 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out-file.m>\n", argv[0]);
    return 2;
  }
  if (!harness::registryAgrees()) {
    return 2;
  }
  std::FILE *out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 2;
  }
  bool ok = std::fputs(
                "function modules = contract_calls ()\n"
                "  % Made by the contract_calls program from contract/contracts.h.\n"
                "  modules = struct (\"name\", {}, \"inputs\", {}, \"result\", {}, "
                "\"outputs\", {}, \"image\", {}, \"limits\", {});\n",
                out) >= 0;
  for (const char *name : harness::buildModules) {
    ok = ok && writeModule(out, *harness::contractNamed(name));
  }
  ok = std::fputs("end\n", out) >= 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
