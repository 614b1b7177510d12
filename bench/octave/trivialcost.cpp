// trivialcost(X, Y, P, R, I): takes profcost's five inputs and makes its two
// outputs, a 1 x 1 and an 8 x 1 of zeros, and computes nothing: the cost of
// the call itself, next to which profcost is timed. Benchmark reference only.
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nrhs;
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  if (nlhs > 1) {
    plhs[1] = mxCreateDoubleMatrix(8, 1, mxREAL);
  }
  for (int k = 0; k < 5; ++k) {
    (void)mxGetPr(prhs[k]);
  }
}
