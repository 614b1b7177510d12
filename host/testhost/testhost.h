/* The test host: our own libmx and libmex, which implement the host functions
 * the modules import and record every call to them, in order. This header is
 * the tests' side of it: making arrays of any class and shape, reading the
 * call log, and calling a module's entry the way the host does, with an error
 * unwinding back to the caller. */
#ifndef EDGEKIT_TESTHOST_H
#define EDGEKIT_TESTHOST_H

#include <stddef.h>

#include "mex.h"

#if defined(_WIN32)
#if defined(TESTHOST_BUILDING_MX)
#define TESTHOST_MX_API __declspec(dllexport)
#else
#define TESTHOST_MX_API __declspec(dllimport)
#endif
#if defined(TESTHOST_BUILDING_MEX)
#define TESTHOST_MEX_API __declspec(dllexport)
#else
#define TESTHOST_MEX_API __declspec(dllimport)
#endif
#else
#define TESTHOST_MX_API __attribute__((visibility("default")))
#define TESTHOST_MEX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every class a user can pass. */
typedef enum {
  testhostDouble,
  testhostSingle,
  testhostChar,
  testhostLogical,
  testhostInt32,
  testhostCell,
  testhostStruct,
  testhostInt8,
  testhostUint8,
  testhostInt16,
  testhostUint16,
  testhostUint32,
  testhostInt64,
  testhostUint64,
  testhostFunctionHandle,
  testhostClassCount
} testhostClass;

enum {
  testhostSparse = 1,  /* a sparse array (double or logical) */
  testhostComplex = 2, /* a double array with an imaginary part */
  testhostNoData = 4   /* counts only, no storage: for counts too large to allocate */
};

/* A new array of the given class, m x n, zero-filled, its data allocated to
 * exactly m * n elements (none when empty or with testhostNoData). */
TESTHOST_MX_API mxArray *testhostNewArray(testhostClass cls, size_t m, size_t n, int flags);
/* A new array with ndims (2 or more) dimensions: dims[0] rows, and mxGetN
 * the product of the others, as the host counts them. Otherwise as above. */
TESTHOST_MX_API mxArray *testhostNewArrayDims(testhostClass cls, int ndims, const size_t *dims,
                                              int flags);
/* The bytes of one element of the class (a pointer for cell, struct and
 * function handle arrays, as the host stores them). */
TESTHOST_MX_API size_t testhostElementSize(testhostClass cls);
/* The class's name as the host gives it (mxGetClassName): "double", "uint8", ... */
TESTHOST_MX_API const char *testhostClassName(testhostClass cls);
/* A new real m x n double matrix holding values (m * n of them, column-major). */
TESTHOST_MX_API mxArray *testhostNewDouble(size_t m, size_t n, const double *values);
/* The imaginary part of a complex array, or null. */
TESTHOST_MX_API double *testhostImaginary(const mxArray *array);
TESTHOST_MX_API void testhostDestroy(mxArray *array);
/* Arrays made by the host (either way) and not yet destroyed, by any thread. */
TESTHOST_MX_API int testhostLiveArrays(void);

typedef struct {
  const char *function; /* the host function's name, e.g. "mxGetPr" */
  const mxArray *array; /* its array argument or result, if any */
  long long m, n;       /* size arguments of mxCreateDoubleMatrix_700 */
} testhostCall;

/* The log is the calling thread's own: the host calls made on it. */
TESTHOST_MX_API void testhostClearLog(void);
TESTHOST_MX_API int testhostLogLength(void);
TESTHOST_MX_API testhostCall testhostLogEntry(int index);
/* Appends to the log; libmex uses it for its own functions. */
TESTHOST_MX_API void testhostRecord(const char *function, const mxArray *array, long long m,
                                    long long n);

typedef void (*testhostEntry)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* Calls entry as the host does. Returns 0 when it returned, 1 when it raised
 * an error (its identifier and message are then kept until the thread's next
 * call). Threads may call modules at once; each has its own error state. */
TESTHOST_MEX_API int testhostCallModule(testhostEntry entry, int nlhs, mxArray *plhs[], int nrhs,
                                        const mxArray *prhs[]);
TESTHOST_MEX_API const char *testhostErrorId(void);
TESTHOST_MEX_API const char *testhostErrorMessage(void);

#ifdef __cplusplus
}
#endif

#endif
