// [XC, YC] = limitxy(X, Y, W, H): X clamped into [1, W] and Y into [1, H],
// both of X's size. Help: limitxy.m.
#include "arguments.h"
#include "kernels.h"
#include "mex.h"

namespace {
enum { IN_X, IN_Y, IN_W, IN_H, IN_COUNT };
enum { OUT_X, OUT_Y, OUT_COUNT };
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const GatewayCall call = {"limitxy", nlhs, nrhs, prhs};
  requireArgumentCounts(call, IN_COUNT, "X, Y, W, H", OUT_COUNT);
  requireDoubleArray(call, IN_X, "X");
  requireDoubleArray(call, IN_Y, "Y");
  requireDoubleArray(call, IN_W, "W");
  requireDoubleArray(call, IN_H, "H");
  const std::size_t points = mxGetNumberOfElements(prhs[IN_X]);
  requireElements(call, IN_Y, "Y", points, "shortY", "one for each element of X");
  if (points > 0) {
    requireElements(call, IN_W, "W", 1, "emptyBound", "the upper bound for X");
    requireElements(call, IN_H, "H", 1, "emptyBound", "the upper bound for Y");
  }
  const bool shapedLikeX = hasMoreThanTwoDimensions(prhs[IN_X]);
  // The host may give only one output slot when fewer than two are asked for.
  const bool wantsY = nlhs >= 2;

  const std::int32_t m = rowCount(prhs[IN_X]);
  const std::int32_t n = columnCount(prhs[IN_X]);
  plhs[OUT_X] = mxCreateDoubleMatrix(m, n, mxREAL);
  if (shapedLikeX) {
    giveDimensionsOf(plhs[OUT_X], prhs[IN_X]);
  }
  if (wantsY) {
    plhs[OUT_Y] = mxCreateDoubleMatrix(m, n, mxREAL);
    if (shapedLikeX) {
      giveDimensionsOf(plhs[OUT_Y], prhs[IN_X]);
    }
  }
  double *clampedX = mxGetPr(plhs[OUT_X]);
  double *clampedY = wantsY ? mxGetPr(plhs[OUT_Y]) : nullptr;
  const edgekit::MatrixView x = {m, n, mxGetPr(prhs[IN_X])};
  const double *y = mxGetPr(prhs[IN_Y]);
  const double *w = mxGetPr(prhs[IN_W]);
  const double *h = mxGetPr(prhs[IN_H]);

  if (m > 0 && n > 0) {
    edgekit::clampCoordinateArrays(x, y, w[0], h[0], clampedX, clampedY);
  }
}
