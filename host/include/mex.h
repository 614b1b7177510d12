/* The host interface the gateways are written against: the handful of array
 * and error functions of the MATLAB MEX binary interface that they use,
 * declared under the host's exported names. Written for this toolkit; a build
 * for GNU Octave uses Octave's own mex.h instead, so gateways keep to what
 * both declare. */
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

/* Dimensions in the host's 32-bit-size binding, as mxCreateDoubleMatrix_700. */
typedef int mwSize;

/* Queries. Counts come back at the host's full width; gateways check that
 * they fit the 32-bit signed positions before narrowing. */
size_t mxGetM(const mxArray *array);
size_t mxGetN(const mxArray *array);
size_t mxGetNumberOfElements(const mxArray *array);
bool mxIsDouble(const mxArray *array);
bool mxIsSparse(const mxArray *array);
const char *mxGetClassName(const mxArray *array);
mxClassID mxGetClassID(const mxArray *array);
/* The number of dimensions (2 or more) and each of them, first to last. */
mwSize mxGetNumberOfDimensions_700(const mxArray *array);
const mwSize *mxGetDimensions_700(const mxArray *array);
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#define mxGetDimensions mxGetDimensions_700

/* The real part, column-major: as doubles, or as the array's own class. */
double *mxGetPr(const mxArray *array);
void *mxGetData(const mxArray *array);

/* A new, zero-filled m x n double matrix, owned by the host once it is stored
 * in an output slot. The 32-bit-size binding of the host. */
mxArray *mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag);
#define mxCreateDoubleMatrix mxCreateDoubleMatrix_700
/* Gives an array new dimensions with the same element count; 0 on success. */
int mxSetDimensions_700(mxArray *array, const mwSize *dimensions, mwSize count);
#define mxSetDimensions mxSetDimensions_700

/* Raises an error in the host: does not return to the gateway. */
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((noreturn, format(printf, 2, 3)))
#endif
    ;

/* The module's one export. */
EDGEKIT_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#ifdef __cplusplus
}
#endif

#endif
