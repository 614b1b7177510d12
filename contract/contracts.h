// What each module promises at the host boundary, written once as data: its
// inputs and outputs, the classes and shapes it takes, the limits that decide
// which misfit it raises, one valid call and the outputs the rule gives. The
// conformance program, the module fuzzers and the precision dump iterate
// moduleContracts; the gateways keep their own checks, and this table is what
// they are tested against.
//
// Adding a module: one row (a ModuleContract) and its entry in moduleContracts.
#ifndef EDGEKIT_CONTRACT_CONTRACTS_H
#define EDGEKIT_CONTRACT_CONTRACTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays.h"
#include "reference.h"

namespace harness {

// --- the shape of a contract ---------------------------------------------------

enum Measure { elementsOf, rowsOf, columnsOf };
const int noInput = -1;

// A count of one input: its elements, rows or columns (mxGetN: every
// dimension after the first).
struct Count {
  int input;
  Measure measure;
};

// Holds when the count is at least `atLeast`.
struct Condition {
  Count count;
  std::size_t atLeast;
};

enum Direction { atLeast, atMost };

// `limited` must be at least (or at most) the bound: `offset`, plus the
// count `relativeTo` when that names an input. Applies only when every
// condition in `when` holds; otherwise the call breaks it with `reason`.
struct Limit {
  const char *reason;
  Count limited;
  Direction direction;
  Count relativeTo;
  long long offset;
  std::vector<Condition> when;
};

struct InputContract {
  const char *name;
  std::vector<testhostClass> classes;  // accepted; any other raises classReason
  const char *classReason;
  bool matrixOnly;  // more than two dimensions raises notMatrix
};

struct OutputContract {
  const char *name;
  int shapeOf;                  // the input whose rows and columns it takes, or noInput:
  std::size_t rows, cols;       // then these,
  bool nanPayloadKept;          // NaN outputs keep their input's bits (else any NaN will do)
  int rowsAtLeastOf = noInput;  // or more rows, as many as this input has
};

// Each output's values, column-major.
using Outputs = std::vector<std::vector<double>>;

struct ModuleContract {
  const char *name;
  std::vector<InputContract> inputs;
  std::vector<OutputContract> outputs;
  // Beyond the checks every module makes (nargin, nargout, each input's
  // class, sparse, tooLarge, notMatrix), in the order the module checks them.
  std::vector<Limit> limits;
  // The inputs whose rows and columns a valid call asks for, in that order.
  std::vector<int> shapeQueries;
  std::vector<ArrayData> (*validInputs)();
  // The outputs the rule gives for valid inputs, max(nlhs, 1) of them.
  Outputs (*reference)(const std::vector<ArrayData> &inputs, int nlhs);
};

// Inline, like the rows that copy them: so they are initialized before them.
inline const std::vector<testhostClass> doubleOnly = {testhostDouble};
// Every class double holds exactly.
inline const std::vector<testhostClass> imageClasses = {
    testhostDouble, testhostSingle, testhostLogical, testhostInt8,  testhostUint8,
    testhostInt16,  testhostUint16, testhostInt32,   testhostUint32};

// The host call that gives a module an input's elements: mxGetPr for
// doubles, mxGetData for every other class.
inline const char *dataFunction(const ArrayData &input) {
  return input.cls == testhostDouble ? "mxGetPr" : "mxGetData";
}

// --- the modules ---------------------------------------------------------------

inline ReferenceImage referenceImage(const ArrayData &image) {
  return ReferenceImage{static_cast<std::int64_t>(rowCount(image)),
                        static_cast<std::int64_t>(columnCount(image)), image.values.data()};
}

inline int outputsMade(int nlhs, std::size_t outputs) {
  return nlhs > 1 ? (nlhs < static_cast<int>(outputs) ? nlhs : static_cast<int>(outputs)) : 1;
}

// 1 x 7 points on a 2 x 2 image.
inline std::vector<double> validPoints() { return {1, 1.5, 2, 1, 2, 1.25, 1.75}; }
inline ArrayData image2x2() { return doubles(2, 2, {1, 3, 2, 4}); }

inline Outputs bisampleReference(const std::vector<ArrayData> &in, int) {
  std::vector<double> samples;
  const ReferenceImage image = referenceImage(in[2]);
  for (std::size_t k = 0; k < elementCount(in[0]); ++k) {
    samples.push_back(referenceBilinear(image, in[0].values[k], in[1].values[k]));
  }
  return {samples};
}

inline const ModuleContract bisampleContract = {
    "bisample",
    {{"X", doubleOnly, "notDouble", false},
     {"Y", doubleOnly, "notDouble", false},
     {"I", imageClasses, "imageClass", true}},
    {{"V", 0, 0, 0, false}},
    {{"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}}},
    {0, 2},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), image2x2()};
    },
    bisampleReference,
};

inline Outputs limitxyReference(const std::vector<ArrayData> &in, int nlhs) {
  Outputs clamped(static_cast<std::size_t>(outputsMade(nlhs, 2)));
  for (std::size_t o = 0; o < clamped.size(); ++o) {
    for (std::size_t k = 0; k < elementCount(in[0]); ++k) {
      clamped[o].push_back(referenceClamp(in[o].values[k], in[2 + o].values[0]));
    }
  }
  return clamped;
}

inline const ModuleContract limitxyContract = {
    "limitxy",
    {{"X", doubleOnly, "notDouble", false},
     {"Y", doubleOnly, "notDouble", false},
     {"W", doubleOnly, "notDouble", false},
     {"H", doubleOnly, "notDouble", false}},
    {{"XC", 0, 0, 0, true}, {"YC", 0, 0, 0, true}},
    {{"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}},
     {"emptyBound", {2, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, elementsOf}, 1}}},
     {"emptyBound", {3, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, elementsOf}, 1}}}},
    {0},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), scalarOf(2),
                                    scalarOf(2)};
    },
    limitxyReference,
};

inline Outputs profcostReference(const std::vector<ArrayData> &in, int nlhs) {
  const int profiles = static_cast<int>(rowCount(in[0]));
  std::vector<double> picks(profiles > 8 ? profiles : 8), positions(picks.size()),
      strengths(picks.size());
  const double cost = referenceEdgeCost(in[0].values.data(), in[1].values.data(), profiles,
                                        static_cast<int>(columnCount(in[0])), in[2].values.data(),
                                        in[3].values.data(), referenceImage(in[4]), picks.data(),
                                        positions.data(), strengths.data());
  Outputs outputs = {{cost}, picks, positions, strengths};
  outputs.resize(static_cast<std::size_t>(outputsMade(nlhs, outputs.size())));
  return outputs;
}

inline const ModuleContract profcostContract = {
    "profcost",
    {{"X", doubleOnly, "notDouble", true},
     {"Y", doubleOnly, "notDouble", true},
     {"P", doubleOnly, "notDouble", true},
     {"R", doubleOnly, "notDouble", false},
     {"I", imageClasses, "imageClass", true}},
    {{"COST", noInput, 1, 1, false},
     {"PICKS", noInput, 8, 1, true, 0},
     {"AT", noInput, 8, 1, false, 0},
     {"STRENGTH", noInput, 8, 1, false, 0}},
    {{"tooManySamples", {0, columnsOf}, atMost, {noInput, columnsOf}, 51, {}},
     {"shortY", {1, elementsOf}, atLeast, {0, elementsOf}, 0, {}},
     {"shortP",
      {2, elementsOf},
      atLeast,
      {0, columnsOf},
      -3,
      {{{0, rowsOf}, 1}, {{0, columnsOf}, 7}}},
     {"emptyR", {3, elementsOf}, atLeast, {noInput, elementsOf}, 1, {{{0, rowsOf}, 1}}}},
    {0, 4},
    [] {
      return std::vector<ArrayData>{rowOf(validPoints()), rowOf(validPoints()), rowOf({1, 2, 3, 4}),
                                    scalarOf(0), image2x2()};
    },
    profcostReference,
};

// Every module, in the order the programs report them.
inline const ModuleContract *const moduleContracts[] = {&bisampleContract, &limitxyContract,
                                                        &profcostContract};

// --- reading a contract ----------------------------------------------------------

// The row of the module of that name, or null: for programs built for one
// module, which know it by name.
inline const ModuleContract *contractNamed(const std::string &name) {
  for (const ModuleContract *module : moduleContracts) {
    if (name == module->name) {
      return module;
    }
  }
  return nullptr;
}

inline std::size_t countOf(const std::vector<ArrayData> &inputs, Count count) {
  const ArrayData &a = inputs[static_cast<std::size_t>(count.input)];
  switch (count.measure) {
    case rowsOf:
      return rowCount(a);
    case columnsOf:
      return columnCount(a);
    default:
      return elementCount(a);
  }
}

inline bool applies(const Limit &limit, const std::vector<ArrayData> &inputs) {
  for (const Condition &condition : limit.when) {
    if (countOf(inputs, condition.count) < condition.atLeast) {
      return false;
    }
  }
  return true;
}

// The bound, never below 0.
inline std::size_t boundOf(const Limit &limit, const std::vector<ArrayData> &inputs) {
  const long long base = limit.relativeTo.input == noInput
                             ? 0
                             : static_cast<long long>(countOf(inputs, limit.relativeTo));
  return base + limit.offset < 0 ? 0 : static_cast<std::size_t>(base + limit.offset);
}

inline bool breaks(const Limit &limit, const std::vector<ArrayData> &inputs) {
  if (!applies(limit, inputs)) {
    return false;
  }
  const std::size_t count = countOf(inputs, limit.limited);
  const std::size_t bound = boundOf(limit, inputs);
  return limit.direction == atLeast ? count < bound : count > bound;
}

inline bool accepts(const InputContract &input, testhostClass cls) {
  for (testhostClass accepted : input.classes) {
    if (accepted == cls) {
      return true;
    }
  }
  return false;
}

inline bool beyondPositions(const ArrayData &a) {
  const std::size_t limit = INT32_MAX;
  return rowCount(a) > limit || columnCount(a) > limit || elementCount(a) > limit;
}

inline void addReason(std::vector<std::string> &reasons, const char *reason) {
  for (const std::string &known : reasons) {
    if (known == reason) {
      return;
    }
  }
  reasons.push_back(reason);
}

// Every reason the call gives the module to refuse it, in the order the module
// checks: the argument counts (nothing else when they are wrong), each input's
// class, sparse, tooLarge and notMatrix, input by input, then the module's
// limits. Empty for a valid call.
inline std::vector<std::string> expectedReasons(const ModuleContract &module, int nlhs,
                                                const std::vector<ArrayData> &inputs) {
  std::vector<std::string> reasons;
  if (inputs.size() != module.inputs.size()) {
    addReason(reasons, "nargin");
  }
  if (nlhs > static_cast<int>(module.outputs.size())) {
    addReason(reasons, "nargout");
  }
  if (!reasons.empty()) {
    return reasons;
  }
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const InputContract &contract = module.inputs[k];
    if (!accepts(contract, inputs[k].cls)) {
      addReason(reasons, contract.classReason);
    }
    if (inputs[k].flags & testhostSparse) {
      addReason(reasons, "sparse");
    }
    if (beyondPositions(inputs[k])) {
      addReason(reasons, "tooLarge");
    }
    if (contract.matrixOnly && inputs[k].dims.size() > 2) {
      addReason(reasons, "notMatrix");
    }
  }
  for (const Limit &limit : module.limits) {
    if (breaks(limit, inputs)) {
      addReason(reasons, limit.reason);
    }
  }
  return reasons;
}

// "<module>:<reason>", as the module raises it.
inline std::string identifier(const ModuleContract &module, const std::string &reason) {
  return std::string(module.name) + ":" + reason;
}

// The rows and columns output o has for these inputs.
inline std::size_t outputRows(const ModuleContract &module, std::size_t o,
                              const std::vector<ArrayData> &inputs) {
  const OutputContract &output = module.outputs[o];
  if (output.shapeOf != noInput) {
    return rowCount(inputs[output.shapeOf]);
  }
  const std::size_t rows =
      output.rowsAtLeastOf == noInput ? 0 : rowCount(inputs[output.rowsAtLeastOf]);
  return rows > output.rows ? rows : output.rows;
}

inline std::size_t outputColumns(const ModuleContract &module, std::size_t o,
                                 const std::vector<ArrayData> &inputs) {
  const OutputContract &output = module.outputs[o];
  return output.shapeOf == noInput ? output.cols : columnCount(inputs[output.shapeOf]);
}

}  // namespace harness

#endif
