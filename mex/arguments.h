// Argument checks shared by the gateways, so that every module words the same
// misfit the same way under the same identifier, "<module>:<reason>":
//
//   nargin    wrong number of inputs          nargout    too many outputs
//   notDouble input not a double array        sparse     input is sparse
//   tooLarge  counts beyond 2^31 - 1          shortY     Y has fewer elements than X
//   imageClass an image of a class double does not hold exactly, or not numeric
//   notMatrix an input that must be a matrix has more than two dimensions
//
// Module-specific reasons are raised with rejectInput(). Checks use query
// functions only and run before any output is made.
#ifndef EDGEKIT_MEX_ARGUMENTS_H
#define EDGEKIT_MEX_ARGUMENTS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernels.h"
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

// Input `index` (from 0) must be full (not sparse) with counts that fit 32-bit
// signed positions.
inline void requireFullWithCounts(const GatewayCall &call, int index, const char *name) {
  const mxArray *array = call.prhs[index];
  char message[160];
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

// "; <hint>" when a gateway has a hint for this misfit, else nothing.
inline const char *hintSeparator(const char *hint) { return hint != nullptr ? "; " : ""; }
inline const char *hintText(const char *hint) { return hint != nullptr ? hint : ""; }

// Whether double() converts an array of this class: numbers, logical, char.
inline bool doubleConverts(const mxArray *array) {
  switch (mxGetClassID(array)) {
    case mxLOGICAL_CLASS:
    case mxCHAR_CLASS:
    case mxSINGLE_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return true;
    default:
      return false;
  }
}

// Input `index` must be a full double array (complex is accepted: only its
// real part is read) whose counts fit 32-bit signed positions. An array that
// double() converts (numeric, logical, char) is told how; `hint`, when not
// null, is added to the message.
inline void requireDoubleArray(const GatewayCall &call, int index, const char *name,
                               const char *hint = nullptr) {
  const mxArray *array = call.prhs[index];
  if (!mxIsDouble(array)) {
    char conversion[64] = "";
    if (doubleConverts(array)) {
      std::snprintf(conversion, sizeof conversion, ": pass double(%s)", name);
    }
    char message[400];
    std::snprintf(message, sizeof message, "%s (input %d) must be a double array; got %s%s%s%s",
                  name, index + 1, mxGetClassName(array), conversion, hintSeparator(hint),
                  hintText(hint));
    rejectInput(call, "notDouble", message);
  }
  requireFullWithCounts(call, index, name);
}

// Input `index` must hold at least `needed` elements; `what` says what they
// are for ("one for each element of X"); `hint`, when not null, is added.
inline void requireElements(const GatewayCall &call, int index, const char *name,
                            std::size_t needed, const char *reason, const char *what,
                            const char *hint = nullptr) {
  const std::size_t count = mxGetNumberOfElements(call.prhs[index]);
  if (count < needed) {
    char message[600];
    std::snprintf(message, sizeof message,
                  "%s (input %d) has %zu element%s; it needs at least %zu, %s%s%s", name, index + 1,
                  count, count == 1 ? "" : "s", needed, what, hintSeparator(hint), hintText(hint));
    rejectInput(call, reason, message);
  }
}

// Whether two arrays have the same dimensions.
inline bool sameDimensions(const mxArray *a, const mxArray *b) {
  const mwSize count = mxGetNumberOfDimensions(a);
  if (count != mxGetNumberOfDimensions(b)) {
    return false;
  }
  const mwSize *da = mxGetDimensions(a);
  const mwSize *db = mxGetDimensions(b);
  for (mwSize k = 0; k < count; ++k) {
    if (da[k] != db[k]) {
      return false;
    }
  }
  return true;
}

inline bool hasMoreThanTwoDimensions(const mxArray *array) {
  return mxGetNumberOfDimensions(array) > 2;
}

// "480 x 640 x 3", at most a few dimensions, then "x ...".
inline void describeDimensions(const mxArray *array, char *text, std::size_t size) {
  const mwSize count = mxGetNumberOfDimensions(array);
  const mwSize *dimensions = mxGetDimensions(array);
  std::size_t used = 0;
  for (mwSize k = 0; k < count && used < size; ++k) {
    const int written = k < 6
                            ? std::snprintf(text + used, size - used, "%s%lld", k == 0 ? "" : " x ",
                                            static_cast<long long>(dimensions[k]))
                            : std::snprintf(text + used, size - used, " x ...");
    used += written > 0 ? static_cast<std::size_t>(written) : 0;
    if (k >= 6) {
      break;
    }
  }
}

// Input `index` must be a matrix; `advice` says what to pass instead.
inline void requireMatrix(const GatewayCall &call, int index, const char *name,
                          const char *advice) {
  if (hasMoreThanTwoDimensions(call.prhs[index])) {
    char dimensions[96];
    describeDimensions(call.prhs[index], dimensions, sizeof dimensions);
    char message[400];
    std::snprintf(message, sizeof message, "%s (input %d) is %s; %s", name, index + 1, dimensions,
                  advice);
    rejectInput(call, "notMatrix", message);
  }
}

// Input `index` must be an image: a full numeric or logical matrix of a class
// that double holds exactly (complex: only the real part is read), with counts
// that fit 32-bit signed positions. Returns its class for the kernels.
inline edgekit::ImageClass requireImage(const GatewayCall &call, int index, const char *name) {
  const mxArray *array = call.prhs[index];
  edgekit::ImageClass elements = edgekit::imageClassCount;
  switch (mxGetClassID(array)) {
    case mxDOUBLE_CLASS:
      elements = edgekit::imageDouble;
      break;
    case mxSINGLE_CLASS:
      elements = edgekit::imageSingle;
      break;
    case mxLOGICAL_CLASS:  // one byte, 0 or 1
    case mxUINT8_CLASS:
      elements = edgekit::imageUint8;
      break;
    case mxINT8_CLASS:
      elements = edgekit::imageInt8;
      break;
    case mxUINT16_CLASS:
      elements = edgekit::imageUint16;
      break;
    case mxINT16_CLASS:
      elements = edgekit::imageInt16;
      break;
    case mxUINT32_CLASS:
      elements = edgekit::imageUint32;
      break;
    case mxINT32_CLASS:
      elements = edgekit::imageInt32;
      break;
    default: {
      char message[400];
      std::snprintf(message, sizeof message,
                    "%s (input %d) must be double, single, logical, int8, uint8, int16, uint16, "
                    "int32 or uint32; got %s",
                    name, index + 1, mxGetClassName(array));
      rejectInput(call, "imageClass", message);
    }
  }
  requireFullWithCounts(call, index, name);
  requireMatrix(call, index, name, "take one channel or convert to grey first");
  return elements;
}

// The image's elements: through mxGetPr for doubles, as the other inputs.
inline const void *imageElements(const mxArray *array, edgekit::ImageClass elements) {
  return elements == edgekit::imageDouble ? static_cast<const void *>(mxGetPr(array))
                                          : mxGetData(array);
}

// Gives output the dimensions of input, which has more than two.
inline void giveDimensionsOf(mxArray *output, const mxArray *input) {
  mxSetDimensions(output, mxGetDimensions(input), mxGetNumberOfDimensions(input));
}

inline std::int32_t rowCount(const mxArray *array) {
  return static_cast<std::int32_t>(mxGetM(array));
}

inline std::int32_t columnCount(const mxArray *array) {
  return static_cast<std::int32_t>(mxGetN(array));
}

#endif
