// [COST, PICKS, AT, STRENGTH] = profcost(X, Y, P, R, I): the strongest edge
// along each sampled profile, as a value of P, as a sample position and as its
// response, and the squared deviation of those picks from R(1). Help:
// profcost.m.
#include "arguments.h"
#include "kernels.h"
#include "mex.h"

namespace {
enum { IN_X, IN_Y, IN_P, IN_R, IN_I, IN_COUNT };
enum { OUT_COST, OUT_PICKS, OUT_AT, OUT_STRENGTH, OUT_COUNT };
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  const GatewayCall call = {"profcost", nlhs, nrhs, prhs};
  requireArgumentCounts(call, IN_COUNT, "X, Y, P, R, I", OUT_COUNT);
  requireDoubleArray(call, IN_X, "X");
  requireDoubleArray(call, IN_Y, "Y");
  requireDoubleArray(call, IN_P, "P");
  requireDoubleArray(call, IN_R, "R");
  const edgekit::ImageClass elements = requireImage(call, IN_I, "I");
  requireMatrix(call, IN_X, "X", "profiles are the rows of a matrix, samples its columns");
  requireMatrix(call, IN_Y, "Y", "pass the row coordinates laid out like X");
  requireMatrix(call, IN_P, "P", "pass one position value per sample, as a vector");
  const std::size_t profiles = mxGetM(prhs[IN_X]);
  const std::size_t samples = mxGetN(prhs[IN_X]);
  char message[160];
  if (samples > static_cast<std::size_t>(edgekit::maxProfileSamples)) {
    std::snprintf(message, sizeof message,
                  "X has %zu columns (samples per profile); at most %d are allowed: sample each "
                  "profile at %d points or fewer",
                  samples, edgekit::maxProfileSamples, edgekit::maxProfileSamples);
    rejectInput(call, "tooManySamples", message);
  }
  requireElements(call, IN_Y, "Y", profiles * samples, "shortY", "one for each element of X");
  if (profiles > 0) {
    if (samples >= 7) {
      char what[160];
      std::snprintf(what, sizeof what,
                    "N - 3 for profiles of N = %zu points (the columns of X), since an edge can "
                    "be at any point up to N - 3",
                    samples);
      requireElements(call, IN_P, "P", samples - 3, "shortP", what);
    }
    requireElements(call, IN_R, "R", 1, "emptyR", "the reference value");
  }
  // The host may give only as many output slots as are asked for; without
  // the picks the kernel gives the cost alone, the same cost. Each output is
  // made only when asked for, so fewer outputs make the same host calls as
  // before there were more.
  const bool wantsPicks = nlhs >= 2;
  const bool wantsPositions = nlhs >= 3;
  const bool wantsStrengths = nlhs >= 4;

  const std::int32_t m = rowCount(prhs[IN_X]);
  const std::int32_t n = columnCount(prhs[IN_X]);
  const std::int32_t rows = rowCount(prhs[IN_I]);
  const std::int32_t cols = columnCount(prhs[IN_I]);
  // At least maxProfiles rows, so a call of up to that many profiles always
  // gives the same shape.
  const std::size_t pickRows = m > edgekit::maxProfiles ? profiles : edgekit::maxProfiles;
  plhs[OUT_COST] = mxCreateDoubleMatrix(1, 1, mxREAL);
  if (wantsPicks) {
    plhs[OUT_PICKS] = mxCreateDoubleMatrix(pickRows, 1, mxREAL);
  }
  if (wantsPositions) {
    plhs[OUT_AT] = mxCreateDoubleMatrix(pickRows, 1, mxREAL);
  }
  if (wantsStrengths) {
    plhs[OUT_STRENGTH] = mxCreateDoubleMatrix(pickRows, 1, mxREAL);
  }
  double *cost = mxGetPr(plhs[OUT_COST]);
  double *picks = wantsPicks ? mxGetPr(plhs[OUT_PICKS]) : nullptr;
  double *pickPositions = wantsPositions ? mxGetPr(plhs[OUT_AT]) : nullptr;
  double *strengths = wantsStrengths ? mxGetPr(plhs[OUT_STRENGTH]) : nullptr;
  const edgekit::MatrixView x = {m, n, mxGetPr(prhs[IN_X])};
  const double *y = mxGetPr(prhs[IN_Y]);
  const double *positionValues = mxGetPr(prhs[IN_P]);
  const double *ref = mxGetPr(prhs[IN_R]);
  const edgekit::ImageView image =
      edgekit::columnMajorImage(rows, cols, imageElements(prhs[IN_I], elements), elements);

  cost[0] =
      edgekit::profileEdgeCost(x, y, positionValues, ref, image, picks, pickPositions, strengths);
}
