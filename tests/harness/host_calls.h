// The host functions the modules may call, as the test host logs them: the
// queries that argument checks may make before any output, and the rest.
#ifndef EDGEKIT_HARNESS_HOST_CALLS_H
#define EDGEKIT_HARNESS_HOST_CALLS_H

#include <cstring>

namespace harness {

inline bool isNamed(const char *function, const char *const *names, int count) {
  for (int k = 0; k < count; ++k) {
    if (std::strcmp(function, names[k]) == 0) {
      return true;
    }
  }
  return false;
}

inline bool isHostQuery(const char *function) {
  static const char *const queries[] = {"mxGetM",
                                        "mxGetN",
                                        "mxGetNumberOfElements",
                                        "mxIsDouble",
                                        "mxIsSparse",
                                        "mxGetClassName",
                                        "mxGetClassID",
                                        "mxGetNumberOfDimensions_700",
                                        "mxGetDimensions_700"};
  return isNamed(function, queries, sizeof queries / sizeof queries[0]);
}

// Every host function a module may call: the queries, the data, the outputs
// and the error.
inline bool isHostFunction(const char *function) {
  static const char *const others[] = {"mxGetPr", "mxGetData", "mxCreateDoubleMatrix_700",
                                       "mxSetDimensions_700", "mexErrMsgIdAndTxt"};
  return isHostQuery(function) || isNamed(function, others, sizeof others / sizeof others[0]);
}

}  // namespace harness

#endif
