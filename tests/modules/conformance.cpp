// Module conformance: loads each built module file by name into the test host,
// as the real host does, and checks what crosses the boundary: the host calls
// of a valid call and their order, outputs and their shapes, untouched inputs
// and output slots, and an identified error for every misfit. What each module
// promises comes from its row in the contract table (contract/contracts.h);
// the cases below derive their calls and expected outcomes from it, and each
// module may add cases with results worked out by hand in
// conformance_<module>.cpp.
//
// Usage: module_conformance <module-dir> <suffix> [53|64], e.g. build/modules .mexa64;
// the last sets the x87 precision before every call (32-bit Windows hosts).
// Plain C++ without a test framework, so that it builds for every target.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "conformance_framework.h"
#include "contract_calls.h"

namespace {

using namespace conformance;
using harness::ArrayData;
using harness::arrayOf;
using harness::atEdge;
using harness::atLimit;
using harness::inside;
using harness::meetOtherLimits;
using harness::ModuleContract;
using harness::moduleContracts;
using harness::past;
using harness::setCount;
using harness::Side;

std::vector<const mxArray *> arraysOf(const std::vector<ArrayData> &inputs) {
  const std::vector<mxArray *> made = harness::makeArrays(inputs);
  return std::vector<const mxArray *>(made.begin(), made.end());
}

// --- host calls of a valid call --------------------------------------------

// The module's valid call with every input but X transposed, so that an
// output shaped after another input shows: the queries of the inputs whose
// shapes the module needs, each output made for this nlhs created in order,
// then the data of the outputs and of the inputs, in order. Every nlhs up to
// the module's outputs, so an output added later leaves the calls that do
// not ask for it as they were.
void hostCallsOfAValidCall() {
  for (const ModuleContract *module : moduleContracts) {
    std::vector<ArrayData> data = module->validInputs();
    for (size_t k = 1; k < data.size(); ++k) {
      std::swap(data[k].dims[0], data[k].dims[1]);
    }
    const std::vector<const mxArray *> in = arraysOf(data);
    for (int nlhs = 0; nlhs <= static_cast<int>(module->outputs.size()); ++nlhs) {
      Call call = invoke(entryOf(*module), nlhs, in);
      CHECK(!call.raised);
      const size_t made = static_cast<size_t>(harness::outputsMade(nlhs, module->outputs.size()));
      std::vector<Expected> expected;
      for (int k : module->shapeQueries) {
        expected.push_back(query("mxGetM", in[static_cast<size_t>(k)]));
        expected.push_back(query("mxGetN", in[static_cast<size_t>(k)]));
      }
      for (size_t o = 0; o < made; ++o) {
        expected.push_back(
            create(static_cast<long long>(harness::outputRows(*module, o, data)),
                   static_cast<long long>(harness::outputColumns(*module, o, data))));
      }
      for (size_t o = 0; o < made; ++o) {
        expected.push_back(dataOfOutput(static_cast<long long>(o)));
      }
      for (size_t k = 0; k < in.size(); ++k) {
        expected.push_back(dataOf(harness::dataFunction(data[k]), in[k]));
      }
      const int before = failedChecks;
      checkHostCalls(expected, call);
      if (failedChecks != before) {
        std::printf("    in %s, nlhs %d\n", module->name, nlhs);
      }
      release(call);
    }
    release(in);
  }
}

// --- outcomes the contract gives -------------------------------------------

// An output has the contract's rows and columns; one of more than two
// dimensions has exactly those of the input it is shaped after.
bool hasContractShape(const ModuleContract &module, size_t o, const std::vector<ArrayData> &inputs,
                      const mxArray *output) {
  if (!hasShape(output, harness::outputRows(module, o, inputs),
                harness::outputColumns(module, o, inputs))) {
    return false;
  }
  const int shapeOf = module.outputs[o].shapeOf;
  const size_t ndims = static_cast<size_t>(mxGetNumberOfDimensions(output));
  if (ndims <= 2) {
    return true;
  }
  if (shapeOf == harness::noInput || ndims != inputs[static_cast<size_t>(shapeOf)].dims.size()) {
    return false;
  }
  const mwSize *dims = mxGetDimensions(output);
  for (size_t d = 0; d < ndims; ++d) {
    if (static_cast<size_t>(dims[d]) != inputs[static_cast<size_t>(shapeOf)].dims[d]) {
      return false;
    }
  }
  return true;
}

bool sameOutput(const harness::OutputContract &output, const std::vector<double> &got,
                const std::vector<double> &expected) {
  if (output.nanPayloadKept || got.size() != expected.size()) {
    return sameBits(got, expected);
  }
  for (size_t k = 0; k < got.size(); ++k) {
    if (!sameResult(got[k], expected[k])) {
      return false;
    }
  }
  return true;
}

// Calls made, and of them refused ones, for the closing summary.
int outcomeCalls = 0;
int refusedCalls = 0;

// Calls the module with the inputs and checks the outcome the contract gives:
// the first reason it lists, raised with a message, the host still usable
// after; or, for a valid call, every output in its shape with the values of
// the rule.
void expectOutcome(const ModuleContract &module, int nlhs, const std::vector<ArrayData> &inputs,
                   const std::string &what) {
  const std::vector<std::string> reasons = harness::expectedReasons(module, nlhs, inputs);
  ++outcomeCalls;
  refusedCalls += reasons.empty() ? 0 : 1;
  const std::vector<const mxArray *> in = arraysOf(inputs);
  Call call = invoke(entryOf(module), nlhs, in);
  if (!reasons.empty()) {
    const std::string expected = harness::identifier(module, reasons[0]);
    CHECK(call.raised && call.errorId == expected);
    if (!call.raised || call.errorId != expected) {
      std::printf("    %s, %s: got \"%s\", expected %s\n", module.name, what.c_str(),
                  call.errorId.c_str(), expected.c_str());
    }
    if (call.raised) {
      // The message says what was wrong; the host adds the function's name.
      CHECK(std::strlen(testhostErrorMessage()) > 10);
      CHECK(std::strncmp(testhostErrorMessage(), module.name, std::strlen(module.name)) != 0);
    }
    release(call);
    release(in);

    // The host stays usable: a valid call right after works.
    const std::vector<const mxArray *> valid = arraysOf(module.validInputs());
    Call after = invoke(entryOf(module), 1, valid);
    CHECK(!after.raised && after.outputs[0] != nullptr);
    release(after);
    release(valid);
    return;
  }
  CHECK(!call.raised);
  if (call.raised) {
    std::printf("    %s, %s: raised %s\n", module.name, what.c_str(), call.errorId.c_str());
  } else {
    const harness::Outputs expected = module.reference(inputs, nlhs);
    CHECK(call.outputs.size() == expected.size());
    for (size_t o = 0; o < call.outputs.size() && o < expected.size(); ++o) {
      const bool shaped = hasContractShape(module, o, inputs, call.outputs[o]);
      CHECK(shaped);
      if (shaped) {
        const bool same = sameOutput(module.outputs[o], values(call.outputs[o]), expected[o]);
        CHECK(same);
        if (!same) {
          std::printf("    %s, %s: output %s differs from the rule\n", module.name, what.c_str(),
                      module.outputs[o].name);
        }
      }
    }
  }
  release(call);
  release(in);
}

void validCallsGiveTheRule() {
  for (const ModuleContract *module : moduleContracts) {
    for (int nlhs = 0; nlhs <= static_cast<int>(module->outputs.size()); ++nlhs) {
      expectOutcome(*module, nlhs, module->validInputs(),
                    "valid inputs, nlhs " + std::to_string(nlhs));
    }
  }
}

// --- misfits ---------------------------------------------------------------

// Wrong argument counts, and every input in every class, sparse, too large
// for 32-bit positions, and with more than two dimensions.
void everyArgumentMisfit() {
  const size_t huge = size_t{1} << 31;
  for (const ModuleContract *module : moduleContracts) {
    const std::vector<ArrayData> valid = module->validInputs();
    const int outputs = static_cast<int>(module->outputs.size());
    expectOutcome(*module, 1, {}, "no inputs");
    expectOutcome(*module, 1, std::vector<ArrayData>(valid.begin(), valid.end() - 1),
                  "one input too few");
    std::vector<ArrayData> more = valid;
    more.push_back(harness::scalarOf(1));
    expectOutcome(*module, 1, more, "one input too many");
    expectOutcome(*module, outputs + 1, valid, "one output too many");

    for (size_t k = 0; k < valid.size(); ++k) {
      const std::string input = module->inputs[k].name;
      std::vector<ArrayData> in = valid;
      for (int cls = 0; cls < testhostClassCount; ++cls) {
        if (!harness::accepts(module->inputs[k], static_cast<testhostClass>(cls))) {
          in[k] = arrayOf(static_cast<testhostClass>(cls), 1, 7, 0);
          expectOutcome(*module, 1, in, input + " of another class");
        }
      }
      in[k] = arrayOf(testhostLogical, 1, 7, testhostSparse);
      expectOutcome(*module, 1, in, input + " sparse logical");
      in[k] = arrayOf(testhostDouble, 1, 7, testhostSparse);
      expectOutcome(*module, 1, in, input + " sparse double");
      in[k] = arrayOf(testhostDouble, huge, 1, testhostNoData);
      expectOutcome(*module, 1, in, input + " of 2^31 rows");
      in[k] = arrayOf(testhostDouble, 0, huge, testhostNoData);
      expectOutcome(*module, 1, in, input + " of 0 x 2^31");
      // The same rows and columns as the host counts them, in three dimensions.
      if (harness::columnCount(valid[k]) >= 2) {
        in[k] = valid[k];
        in[k].dims = {harness::rowCount(valid[k]), 1, harness::columnCount(valid[k])};
        expectOutcome(*module, outputs, in, input + " in three dimensions");
      }
    }
  }
}

// Every class an input accepts besides double gives the outputs of the same
// values as doubles.
void acceptedClasses() {
  for (const ModuleContract *module : moduleContracts) {
    const std::vector<ArrayData> valid = module->validInputs();
    for (size_t k = 0; k < valid.size(); ++k) {
      for (testhostClass cls : module->inputs[k].classes) {
        if (cls != testhostDouble) {
          std::vector<ArrayData> in = valid;
          in[k] = harness::inClass(valid[k], cls);
          expectOutcome(*module, static_cast<int>(module->outputs.size()), in,
                        std::string(module->inputs[k].name) + " of an accepted class");
        }
      }
    }
  }
}

// Each limit inside, at and one past its bound; past it while one of its
// conditions fails; and every limit at its edge at once.
void everyLimit() {
  const char *sideNames[] = {"inside", "at the edge of", "past"};
  for (const ModuleContract *module : moduleContracts) {
    const int nlhs = static_cast<int>(module->outputs.size());
    for (const harness::Limit &limit : module->limits) {
      const std::string input = module->inputs[static_cast<size_t>(limit.limited.input)].name;
      for (Side side : {inside, atEdge, past}) {
        if (side == past && limit.direction == harness::atLeast &&
            harness::boundOf(limit, atLimit(*module, limit, atEdge)) == 0) {
          continue;  // nothing is below 0
        }
        const std::vector<ArrayData> inputs = atLimit(*module, limit, side);
        // The calls are made to test this limit alone.
        const std::vector<std::string> reasons = harness::expectedReasons(*module, nlhs, inputs);
        CHECK(side == past ? reasons.size() == 1 && reasons[0] == limit.reason : reasons.empty());
        expectOutcome(*module, nlhs, inputs,
                      std::string(sideNames[side]) + " " + limit.reason + " of " + input);
      }
      for (const harness::Condition &condition : limit.when) {
        if (condition.atLeast == 0) {
          continue;
        }
        const std::vector<ArrayData> valid = module->validInputs();
        std::vector<ArrayData> inputs = valid;
        setCount(inputs, condition.count, condition.atLeast - 1, valid);
        const size_t bound = harness::boundOf(limit, inputs);
        const size_t beyond =
            limit.direction == harness::atLeast ? (bound == 0 ? 0 : bound - 1) : bound + 1;
        setCount(inputs, limit.limited, beyond, valid);
        meetOtherLimits(*module, &limit, inputs, valid);
        CHECK(harness::expectedReasons(*module, nlhs, inputs).empty());
        expectOutcome(*module, nlhs, inputs,
                      std::string(limit.reason) + " of " + input + " where it does not apply");
      }
    }
    const std::vector<ArrayData> valid = module->validInputs();
    std::vector<ArrayData> inputs = valid;
    for (size_t round = 0; round < module->limits.size(); ++round) {
      for (const harness::Limit &limit : module->limits) {
        for (const harness::Condition &condition : limit.when) {
          if (harness::countOf(inputs, condition.count) < condition.atLeast) {
            setCount(inputs, condition.count, condition.atLeast, valid);
          }
        }
        setCount(inputs, limit.limited, harness::boundOf(limit, inputs), valid);
      }
    }
    CHECK(harness::expectedReasons(*module, nlhs, inputs).empty());
    expectOutcome(*module, nlhs, inputs, "every limit at its edge");
  }
}

const std::vector<Case> cases = {
    {"host calls of a valid call", hostCallsOfAValidCall},
    {"valid calls give the rule", validCallsGiveTheRule},
    {"every argument misfit raises its identifier", everyArgumentMisfit},
    {"accepted classes read as doubles", acceptedClasses},
    {"every limit, either side of its edge", everyLimit},
};

}  // namespace

int main(int argc, char **argv) {
  const int status = runCases(argc, argv, cases);
  std::printf("calls judged by the contract table: %d, of them refused: %d\n", outcomeCalls,
              refusedCalls);
  return status;
}
