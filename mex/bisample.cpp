// bisample(X, Y, I): bilinear samples of image I at the 1-based points
// (X(n), Y(n)), one output of X's size. Help: bisample.m.
#include "arguments.h"
#include "kernels.h"
#include "mex.h"

namespace {
enum { IN_X, IN_Y, IN_I, IN_COUNT };
enum { OUT_SAMPLES, OUT_COUNT };
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const GatewayCall call = {"bisample", nlhs, nrhs, prhs};
  requireArgumentCounts(call, IN_COUNT, "X, Y, I", OUT_COUNT);
  // interp2's order, bisample(I, X, Y), shows as an X larger than Y with Y
  // and I alike: say so where that misfit is raised.
  const bool imageFirst = mxGetNumberOfElements(prhs[IN_X]) > mxGetNumberOfElements(prhs[IN_Y]) &&
                          sameDimensions(prhs[IN_Y], prhs[IN_I]);
  const char *imageFirstHint =
      imageFirst ? "if the image came first, in interp2's order, pass it last: bisample(X, Y, I)"
                 : nullptr;
  requireDoubleArray(call, IN_X, "X", imageFirstHint);
  requireDoubleArray(call, IN_Y, "Y");
  const edgekit::ImageClass elements = requireImage(call, IN_I, "I");
  requireElements(call, IN_Y, "Y", mxGetNumberOfElements(prhs[IN_X]), "shortY",
                  "one for each element of X", imageFirstHint);
  const bool shapedLikeX = hasMoreThanTwoDimensions(prhs[IN_X]);

  const std::int32_t m = rowCount(prhs[IN_X]);
  const std::int32_t n = columnCount(prhs[IN_X]);
  const std::int32_t rows = rowCount(prhs[IN_I]);
  const std::int32_t cols = columnCount(prhs[IN_I]);
  plhs[OUT_SAMPLES] = mxCreateDoubleMatrix(m, n, mxREAL);
  if (shapedLikeX) {
    giveDimensionsOf(plhs[OUT_SAMPLES], prhs[IN_X]);
  }
  double *samples = mxGetPr(plhs[OUT_SAMPLES]);
  const double *x = mxGetPr(prhs[IN_X]);
  const double *y = mxGetPr(prhs[IN_Y]);
  const edgekit::ImageView image =
      edgekit::columnMajorImage(rows, cols, imageElements(prhs[IN_I], elements), elements);

  if (m > 0 && n > 0) {
    edgekit::sampleBilinearPoints(image, x, y, m * n, samples);
  }
}
