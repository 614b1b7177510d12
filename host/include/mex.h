/* The host interface the gateways are written against: the handful of array
 * and error functions of the MATLAB MEX binary interface that they use
 * (mex_functions.h), declared under the host's exported names. Written for
 * this toolkit; a build for GNU Octave uses Octave's own mex.h instead, so
 * gateways keep to what both declare. */
#ifndef EDGEKIT_HOST_MEX_H
#define EDGEKIT_HOST_MEX_H

#include <stdbool.h>
#include <stddef.h>

#if defined(_WIN32)
#define EDGEKIT_MEX_EXPORT __declspec(dllexport)
#else
#define EDGEKIT_MEX_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Array classes, in the host's numbering. */
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

/* Dimensions in the host's 32-bit-size binding (the _700 functions). */
typedef int mwSize;

#if defined(__GNUC__)
#define EDGEKIT_HOST_NORETURN_PRINTF(format_index, first_index) \
  __attribute__((noreturn, format(printf, format_index, first_index)))
#else
#define EDGEKIT_HOST_NORETURN_PRINTF(format_index, first_index)
#endif

/* The host functions (mex_functions.h). A _700 function is declared under
 * its exported name, and the name the gateways call forwards to it. */
#define EDGEKIT_HOST_FUNCTION(library, result, name, parameters, attributes) \
  result name parameters attributes;
#define EDGEKIT_HOST_FUNCTION_700(library, result, name, parameters, arguments) \
  result name##_700 parameters;                                                 \
  static inline result name parameters { return name##_700 arguments; }
#include "mex_functions.h"
#undef EDGEKIT_HOST_FUNCTION
#undef EDGEKIT_HOST_FUNCTION_700

/* The module's one export. */
EDGEKIT_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#ifdef __cplusplus
}
#endif

#endif
