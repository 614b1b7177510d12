// checkedcost(X, Y, P, R, I): trivialcost with profcost's own argument checks
// (mex/arguments.h, the same calls in the same order) before it makes the
// same two outputs; computes nothing. Next to trivialcost and profcost it
// splits profcost's time in the host into the call, the checks and the
// kernel. Benchmark reference only.
#include "arguments.h"
#include "mex.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const GatewayCall call = {"checkedcost", nlhs, nrhs, prhs};
  requireArgumentCounts(call, 5, "X, Y, P, R, I", 2);
  const char *names[] = {"X", "Y", "P", "R", "I"};
  for (int k = 0; k < 5; ++k) {
    requireDoubleArray(call, k, names[k]);
  }
  const std::size_t profiles = mxGetM(prhs[0]);
  const std::size_t samples = mxGetN(prhs[0]);
  requireElements(call, 1, "Y", profiles * samples, "shortY", "pairing with X");
  if (profiles > 0) {
    if (samples >= 7) {
      requireElements(call, 2, "P", samples - 3, "shortP", "the searched positions of X");
    }
    requireElements(call, 3, "R", 1, "emptyR", "the reference value");
  }
  // The dimensions profcost reads before calling its kernel.
  (void)rowCount(prhs[0]);
  (void)columnCount(prhs[0]);
  (void)rowCount(prhs[4]);
  (void)columnCount(prhs[4]);
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  if (nlhs > 1) {
    plhs[1] = mxCreateDoubleMatrix(8, 1, mxREAL);
  }
  for (int k = 0; k < 5; ++k) {
    (void)mxGetPr(prhs[k]);
  }
}
