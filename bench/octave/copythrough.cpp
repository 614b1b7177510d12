// copythrough(X, Y, I): a new array of X's size holding a copy of X. The floor
// under bisample in the host: the same inputs taken the same way (Octave
// copies an input's data the first time mxGetPr asks for it), the same output
// to create and fill, and no sampling. Benchmark reference only.
#include <cstring>

#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  const mxArray *x = prhs[0];
  plhs[0] = mxCreateDoubleMatrix(mxGetM(x), mxGetN(x), mxREAL);
  double *out = mxGetPr(plhs[0]);
  const double *in = mxGetPr(x);
  for (int k = 1; k < nrhs; ++k) {
    (void)mxGetPr(prhs[k]);
  }
  std::memcpy(out, in, mxGetNumberOfElements(x) * sizeof(double));
}
