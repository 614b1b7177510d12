/* Every host function the gateways call, listed once, one a line:
 *   EDGEKIT_HOST_FUNCTION(library, result, name, parameters, attributes)
 *   EDGEKIT_HOST_FUNCTION_700(library, result, name, parameters, arguments)
 * library     mx (the array library) or mex (the module library);
 * name        the name the gateways call it by, as both hosts' headers have it;
 * attributes  what the compiler may know of it, or nothing.
 * A _700 function is exported under name_700, the host's 32-bit-size binding;
 * the gateways' name forwards to it with the parameters' names (arguments).
 * mex.h expands the list into its declarations; the build writes the Windows
 * definition files and the macOS stubs from it (host/CMakeLists.txt reads the
 * lines), and a test compares the test host's exports with it. */
// clang-format off

/* Queries. Counts come back at the host's full width; gateways check that
 * they fit the 32-bit signed positions before narrowing. */
EDGEKIT_HOST_FUNCTION(mx, size_t, mxGetM, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, size_t, mxGetN, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, size_t, mxGetNumberOfElements, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, bool, mxIsDouble, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, bool, mxIsSparse, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, const char *, mxGetClassName, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, mxClassID, mxGetClassID, (const mxArray *array), )
/* The number of dimensions (2 or more) and each of them, first to last. */
EDGEKIT_HOST_FUNCTION_700(mx, mwSize, mxGetNumberOfDimensions, (const mxArray *array), (array))
EDGEKIT_HOST_FUNCTION_700(mx, const mwSize *, mxGetDimensions, (const mxArray *array), (array))

/* The real part, column-major: as doubles, or as the array's own class. */
EDGEKIT_HOST_FUNCTION(mx, double *, mxGetPr, (const mxArray *array), )
EDGEKIT_HOST_FUNCTION(mx, void *, mxGetData, (const mxArray *array), )

/* A new, zero-filled m x n double matrix, owned by the host once it is stored
 * in an output slot. */
EDGEKIT_HOST_FUNCTION_700(mx, mxArray *, mxCreateDoubleMatrix, (int m, int n, mxComplexity flag), (m, n, flag))
/* Gives an array new dimensions with the same element count; 0 on success. */
EDGEKIT_HOST_FUNCTION_700(mx, int, mxSetDimensions, (mxArray *array, const mwSize *dimensions, mwSize count), (array, dimensions, count))

/* Raises an error in the host: does not return to the gateway. */
EDGEKIT_HOST_FUNCTION(mex, void, mexErrMsgIdAndTxt, (const char *identifier, const char *format, ...), EDGEKIT_HOST_NORETURN_PRINTF(2, 3))

// clang-format on
