// Writes edgekitcheck.m, the self-check a user runs on their own host: the
// template with the cases' calls and their results filled in as bits. The
// cases are the contract rows' (contract/contracts.h) and the results the
// reference rule's; each case is also called through the module files,
// loaded into the test host as the host loads them, and nothing is written
// when a module's outputs differ from the rule's in any bit, or a module
// refuses a call otherwise than its contract row says.
//
// Usage: generate_selfcheck <module-dir> <suffix> <template> <version> <out-file>
//
// The template's line @CASES@ becomes one statement per case; @MODULES@ the
// module names, @VERSION@ the version and @SAMPLE_BOUND@ the units of the
// x87 bound of a sample.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arrays.h"
#include "modules.h"
#include "testhost.h"

namespace {

using harness::ArrayData;
using harness::Inputs;
using harness::ModuleContract;
using harness::SelfCheckCase;

// A case with the row it belongs to.
struct Case {
  const ModuleContract *module;
  SelfCheckCase call;
};

// Every row's cases, round by round (harness::SelfCheckRounds); a message for
// each module that has none it answers.
std::vector<Case> selfCheckCases(std::vector<std::string> &problems) {
  const std::size_t count = harness::moduleCount;
  std::vector<bool> more(count, true);
  std::vector<Case> cases;
  precision::Random shared{20261218};
  for (int round = 0; round < 1000; ++round) {
    bool any = false;
    for (std::size_t k = 0; k < count; ++k) {
      if (more[k]) {
        std::vector<SelfCheckCase> added;
        more[k] = harness::moduleContracts[k]->selfCheck(round, shared, added);
        for (SelfCheckCase &c : added) {
          cases.push_back({harness::moduleContracts[k], std::move(c)});
        }
        any = any || more[k];
      }
    }
    if (!any) {
      break;
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const ModuleContract &module = *harness::moduleContracts[k];
    std::size_t answered = 0;
    for (const Case &c : cases) {
      answered += c.module == &module &&
                          harness::expectedReasons(module, c.call.nlhs, c.call.inputs).empty()
                      ? 1
                      : 0;
    }
    if (more[k]) {
      problems.push_back(std::string("module ") + module.name +
                         ": its self-check cases never end (contract/contracts.h)");
    } else if (answered == 0) {
      problems.push_back(std::string("module ") + module.name +
                         " has no self-check case that it answers in its contract row "
                         "(contract/contracts.h): edgekitcheck would not exercise it");
    }
  }
  return cases;
}

// --- running and writing ---------------------------------------------------------

struct Result {
  std::string identifier;  // empty when it returned
  std::vector<ArrayData> outputs;
};

Result run(MexEntry entry, const SelfCheckCase &c) {
  const std::vector<mxArray *> inputs = harness::makeArrays(c.inputs);
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  std::vector<mxArray *> plhs(static_cast<std::size_t>(c.nlhs), nullptr);
  Result result;
  if (testhostCallModule(entry, c.nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data()) !=
      0) {
    result.identifier = testhostErrorId();
  } else {
    for (mxArray *output : plhs) {
      result.outputs.push_back(
          harness::doubles(mxGetM(output), mxGetN(output), harness::doubleValues(output)));
    }
  }
  for (mxArray *array : plhs) {
    if (array != nullptr) {
      testhostDestroy(array);
    }
  }
  for (mxArray *array : inputs) {
    testhostDestroy(array);
  }
  return result;
}

// A string of 16 hex digits per double, split over continued lines.
std::string hexOf(const std::vector<double> &values) {
  if (values.empty()) {
    return "''";
  }
  std::string text = "[";
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k % 4 == 0) {
      text += k == 0 ? "'" : "' ...\n    '";
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, bitsOf(values[k]));
    text += digits;
  }
  return text + "']";
}

std::string dimsOf(const std::vector<std::size_t> &dims) {
  std::string text = "[";
  for (std::size_t k = 0; k < dims.size(); ++k) {
    text += (k ? " " : "") + std::to_string(dims[k]);
  }
  return text + "]";
}

// The module's outputs against the rule's: the shape the contract gives and
// the same bits, or any NaN where the output promises no payload. Empty when
// they agree, else what differs.
std::string disagreement(const ModuleContract &module, const Inputs &inputs,
                         const std::vector<ArrayData> &made, const harness::Outputs &rule) {
  if (made.size() != rule.size()) {
    return "it gave " + std::to_string(made.size()) + " outputs, the rule " +
           std::to_string(rule.size());
  }
  for (std::size_t o = 0; o < rule.size(); ++o) {
    const harness::OutputContract &output = module.outputs[o];
    const std::size_t rows = harness::outputRows(module, o, inputs);
    const std::size_t cols = harness::outputColumns(module, o, inputs);
    if (harness::rowCount(made[o]) != rows || harness::columnCount(made[o]) != cols ||
        rule[o].size() != rows * cols) {
      return std::string(output.name) + " is not " + std::to_string(rows) + " x " +
             std::to_string(cols);
    }
    for (std::size_t k = 0; k < rule[o].size(); ++k) {
      const double value = made[o].values[k];
      if (output.nanPayloadKept ? bitsOf(value) != bitsOf(rule[o][k])
                                : !sameResult(value, rule[o][k])) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s(%zu) is %016" PRIx64 ", the reference rule gives %016" PRIx64,
                      output.name, k + 1, bitsOf(value), bitsOf(rule[o][k]));
        return text;
      }
    }
  }
  return "";
}

// What a case is, in a few words, for edgekitcheck's failure line.
std::string describe(const Case &c, bool refused) {
  std::string text;
  if (refused) {
    text = "a call it refuses";
  } else if (c.module->describe != nullptr) {
    text = c.module->describe(c.call.inputs);
  } else {
    const ArrayData &first = c.call.inputs[0];
    text = std::to_string(harness::rowCount(first)) + " x " +
           std::to_string(harness::columnCount(first)) + " " + c.module->inputs[0].name;
  }
  if (*c.call.where != '\0') {
    text += std::string(", ") + c.call.where;
  }
  return text;
}

// One case as a row of the table edgekitcheck reads:
//   {module, nargout, {inputs}, {outputs}, identifier, description}
// each input {class, dims, bits, sparse}, each output {name, dims, bits, any
// NaN will do, the x87 bound of each element or ''}.
std::string statementOf(const Case &c, const std::string &identifier,
                        const harness::Outputs &outputs) {
  const ModuleContract &module = *c.module;
  const Inputs &inputs = c.call.inputs;
  std::ostringstream out;
  out << "c(end+1, :) = {'" << module.name << "', " << c.call.nlhs << ", {";
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const ArrayData &input = inputs[k];
    out << (k ? "," : "") << " ...\n  {'" << testhostClassName(input.cls) << "', "
        << dimsOf(input.dims) << ", " << hexOf(input.values) << ", "
        << ((input.flags & testhostSparse) ? "true" : "false") << "}";
  }
  out << "}, {";
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    const bool anyNan = !module.outputs[o].nanPayloadKept;
    const std::string bounds =
        o == 0 && c.call.x87Bounds != nullptr ? hexOf(c.call.x87Bounds(inputs)) : std::string("''");
    const std::vector<std::size_t> dims = {harness::outputRows(module, o, inputs),
                                           harness::outputColumns(module, o, inputs)};
    out << (o ? "," : "") << " ...\n  {'" << module.outputs[o].name << "', " << dimsOf(dims) << ", "
        << hexOf(outputs[o]) << ", " << (anyNan ? "true" : "false") << ", " << bounds << "}";
  }
  out << "}, '" << identifier << "', ...\n  '" << describe(c, !identifier.empty()) << "'};\n";
  return out.str();
}

// Replaces every occurrence; false when there is none.
bool replace(std::string &text, const std::string &key, const std::string &value) {
  std::size_t at = text.find(key);
  if (at == std::string::npos) {
    return false;
  }
  for (; at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <module-dir> <suffix> <template> <version> <out-file>\n",
                 argv[0]);
    return 2;
  }
  harness::ModuleEntries modules;
  if (!harness::loadModules(argv[1], argv[2], &modules)) {
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  std::stringstream templateText;
  templateText << in.rdbuf();
  std::string text = templateText.str();

  std::string names = "{";
  for (const harness::ModuleContract *module : harness::moduleContracts) {
    names += std::string(names.size() > 1 ? ", " : "") + "'" + module->name + "'";
  }
  names += "}";

  std::vector<std::string> problems;
  const std::vector<Case> cases = selfCheckCases(problems);
  for (const std::string &problem : problems) {
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
  if (!problems.empty()) {
    return 1;
  }
  std::string statements;
  int failed = 0, misfits = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case &c = cases[k];
    const ModuleContract &module = *c.module;
    const Result result = run(modules.of(module), c.call);
    const std::vector<std::string> reasons =
        harness::expectedReasons(module, c.call.nlhs, c.call.inputs);
    const std::string expected = reasons.empty() ? "" : harness::identifier(module, reasons[0]);
    std::string problem;
    harness::Outputs outputs;
    if (result.identifier != expected) {
      problem = "raised '" + result.identifier + "', the contract gives '" + expected + "'";
    } else if (expected.empty()) {
      outputs = module.reference(c.call.inputs, c.call.nlhs);
      problem = disagreement(module, c.call.inputs, result.outputs, outputs);
      if (problem.empty() && c.call.alsoHolds != nullptr) {
        problem = c.call.alsoHolds(c.call.inputs, outputs);
      }
    }
    if (!problem.empty()) {
      std::fprintf(stderr, "case %zu (%s, %s): %s\n", k + 1, module.name,
                   describe(c, !expected.empty()).c_str(), problem.c_str());
      ++failed;
    }
    misfits += expected.empty() ? 0 : 1;
    statements += statementOf(c, expected, outputs);
  }
  if (failed != 0 || !replace(text, "@MODULES@", names) || !replace(text, "@VERSION@", argv[4]) ||
      !replace(text, "@SAMPLE_BOUND@",
               std::to_string(static_cast<int>(precision::sampleBoundUnits))) ||
      !replace(text, "@CASES@\n", statements)) {
    std::fprintf(stderr, "%s: %d case(s) failed, or the template lacks a key\n", argv[0], failed);
    return 1;
  }
  std::ofstream out(argv[5], std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[5]);
    return 2;
  }
  std::printf("%zu cases (%d misfits) written to %s\n", cases.size(), misfits, argv[5]);
  return 0;
}
