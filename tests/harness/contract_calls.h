// Calls made from a contract row, for the programs that test the modules
// against it: an input of any class and flags, and the valid call with a
// count set, or moved to a limit's edge.
#ifndef EDGEKIT_HARNESS_CONTRACT_CALLS_H
#define EDGEKIT_HARNESS_CONTRACT_CALLS_H

#include <cstddef>
#include <vector>

#include "contracts.h"

namespace harness {

// An input of the class, shape and flags, its elements 0 where it has any.
inline ArrayData arrayOf(testhostClass cls, size_t m, size_t n, int flags) {
  ArrayData a;
  a.cls = cls;
  a.flags = flags;
  a.dims = {m, n};
  if (!(flags & testhostNoData) && numericClass(cls) != nullptr) {
    a.values.assign(m * n, 0.0);
  }
  return a;
}

// Sets a count of an input, keeping what it can of its shape, with values
// cycled from the valid input's.
inline void setCount(std::vector<ArrayData> &inputs, Count count, size_t n,
                     const std::vector<ArrayData> &valid) {
  ArrayData &a = inputs[static_cast<size_t>(count.input)];
  const size_t rows = rowCount(a);
  const size_t cols = columnCount(a);
  switch (count.measure) {
    case rowsOf:
      a.dims = {n, cols};
      break;
    case columnsOf:
      a.dims = {rows, n};
      break;
    default:
      if (rows >= 1 && n % rows == 0) {
        a.dims = {rows, n / rows};
      } else {
        a.dims = {1, n};
      }
      break;
  }
  const std::vector<double> &pattern = valid[static_cast<size_t>(count.input)].values;
  a.values.resize(elementCount(a));
  for (size_t k = 0; k < a.values.size(); ++k) {
    a.values[k] = pattern[k % pattern.size()];
  }
}

// Brings every limit but `kept` that the inputs break to its edge.
inline void meetOtherLimits(const ModuleContract &module, const Limit *kept,
                            std::vector<ArrayData> &inputs, const std::vector<ArrayData> &valid) {
  for (size_t round = 0; round < module.limits.size(); ++round) {
    for (const Limit &limit : module.limits) {
      if (&limit != kept && breaks(limit, inputs)) {
        setCount(inputs, limit.limited, boundOf(limit, inputs), valid);
      }
    }
  }
}

enum Side { inside, atEdge, past };

// The valid inputs with every condition of the limit met and the limited
// count inside, at or one past its bound.
inline std::vector<ArrayData> atLimit(const ModuleContract &module, const Limit &limit, Side side) {
  const std::vector<ArrayData> valid = module.validInputs();
  std::vector<ArrayData> inputs = valid;
  for (const Condition &condition : limit.when) {
    if (countOf(inputs, condition.count) < condition.atLeast) {
      setCount(inputs, condition.count, condition.atLeast, valid);
    }
  }
  meetOtherLimits(module, nullptr, inputs, valid);
  const size_t bound = boundOf(limit, inputs);
  const long long outward = limit.direction == atLeast ? -1 : 1;
  const long long step = side == inside ? -outward : side == past ? outward : 0;
  setCount(inputs, limit.limited, static_cast<size_t>(static_cast<long long>(bound) + step), valid);
  meetOtherLimits(module, &limit, inputs, valid);
  return inputs;
}

}  // namespace harness

#endif
