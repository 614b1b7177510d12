// A limitxy with a plausible fault, for the test that the self-check is not
// written from a module that disagrees with the reference rule: the same
// argument checks, then the clamp as fmin(fmax(x, 1), w), which gives 1 for a
// NaN coordinate where the rule keeps the NaN.
#include <cmath>

#include "arguments.h"
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const GatewayCall call = {"limitxy", nlhs, nrhs, prhs};
  requireArgumentCounts(call, 4, "X, Y, W, H", 2);
  requireDoubleArray(call, 0, "X");
  requireDoubleArray(call, 1, "Y");
  requireDoubleArray(call, 2, "W");
  requireDoubleArray(call, 3, "H");
  const std::size_t points = mxGetNumberOfElements(prhs[0]);
  requireElements(call, 1, "Y", points, "shortY", "one for each element of X");
  if (points > 0) {
    requireElements(call, 2, "W", 1, "emptyBound", "the upper bound for X");
    requireElements(call, 3, "H", 1, "emptyBound", "the upper bound for Y");
  }
  for (int o = 0; o < (nlhs >= 2 ? 2 : 1); ++o) {
    plhs[o] = mxCreateDoubleMatrix(rowCount(prhs[0]), columnCount(prhs[0]), mxREAL);
    const double *in = mxGetPr(prhs[o]);
    double *out = mxGetPr(plhs[o]);
    for (std::size_t k = 0; k < points; ++k) {
      out[k] = std::fmin(std::fmax(in[k], 1.0), mxGetPr(prhs[2 + o])[0]);
    }
  }
}
