// Argument checks shared by the gateways, so that every module words the same
// misfit the same way under the same identifier, "<module>:<reason>":
//
//   nargin    wrong number of inputs          nargout  too many outputs
//   notDouble input not a double array        sparse   input is sparse
//   tooLarge  counts beyond 2^31 - 1          shortY   Y has fewer elements than X
//
// Module-specific reasons are raised with rejectInput(). Checks use query
// functions only and run before any output is made.
#ifndef EDGEKIT_MEX_ARGUMENTS_H
#define EDGEKIT_MEX_ARGUMENTS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mex.h"

struct GatewayCall {
  const char *module;
  int nlhs;
  int nrhs;
  const mxArray **prhs;
};

// Raises module:reason with an already formatted message (passed through %s,
// so a '%' in it is printed as is). The hosts name the function themselves
// ("Error using bisample", "error: bisample: ..."), so the message does not.
inline void rejectInput(const GatewayCall &call, const char *reason, const char *message) {
  char identifier[64];
  std::snprintf(identifier, sizeof identifier, "%s:%s", call.module, reason);
  mexErrMsgIdAndTxt(identifier, "%s", message);
}

inline void requireArgumentCounts(const GatewayCall &call, int inputs, const char *inputNames,
                                  int outputs) {
  char message[160];
  if (call.nrhs != inputs) {
    std::snprintf(message, sizeof message, "expected %d inputs (%s), got %d", inputs, inputNames,
                  call.nrhs);
    rejectInput(call, "nargin", message);
  }
  if (call.nlhs > outputs) {
    std::snprintf(message, sizeof message, "gives at most %d output%s, %d requested", outputs,
                  outputs == 1 ? "" : "s", call.nlhs);
    rejectInput(call, "nargout", message);
  }
}

// Input `index` (from 0) must be a full double array (complex is accepted: only
// its real part is read) whose counts fit 32-bit signed positions.
inline void requireDoubleArray(const GatewayCall &call, int index, const char *name) {
  const mxArray *array = call.prhs[index];
  char message[160];
  if (!mxIsDouble(array)) {
    std::snprintf(message, sizeof message, "%s (input %d) must be a double array; got %s", name,
                  index + 1, mxGetClassName(array));
    rejectInput(call, "notDouble", message);
  }
  if (mxIsSparse(array)) {
    std::snprintf(message, sizeof message, "%s (input %d) must be a full array; got a sparse one",
                  name, index + 1);
    rejectInput(call, "sparse", message);
  }
  const std::size_t limit = INT32_MAX;
  // The element count first: from 1 to the limit it bounds both dimensions,
  // and Octave builds an input's dimension list at the first mxGetM or mxGetN
  // (about a microsecond per input in the profcost benchmark).
  const std::size_t elements = mxGetNumberOfElements(array);
  if (elements == 0 || elements > limit) {
    const std::size_t rows = mxGetM(array);
    const std::size_t cols = mxGetN(array);
    if (rows > limit || cols > limit || elements > limit) {
      std::snprintf(message, sizeof message,
                    "%s (input %d) is %zu x %zu; at most 2147483647 rows, columns and elements "
                    "are allowed",
                    name, index + 1, rows, cols);
      rejectInput(call, "tooLarge", message);
    }
  }
}

// Input `index` must hold at least `needed` elements.
inline void requireElements(const GatewayCall &call, int index, const char *name,
                            std::size_t needed, const char *reason, const char *why) {
  const std::size_t count = mxGetNumberOfElements(call.prhs[index]);
  if (count < needed) {
    char message[200];
    std::snprintf(message, sizeof message, "%s (input %d) has %zu elements; %s needs at least %zu",
                  name, index + 1, count, why, needed);
    rejectInput(call, reason, message);
  }
}

inline std::int32_t rowCount(const mxArray *array) {
  return static_cast<std::int32_t>(mxGetM(array));
}

inline std::int32_t columnCount(const mxArray *array) {
  return static_cast<std::int32_t>(mxGetN(array));
}

#endif
