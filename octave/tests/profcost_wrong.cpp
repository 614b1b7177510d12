// profcost as built, with one fault of the kind a one-line change to a build
// makes, chosen by a definition: a wrong module that edgekitcheck must refuse
// (check_selfcheck_wrong_module.m).
//   AT_PAST_M_NEGATIVE    AT's rows past M hold -1
//   AT_M_ROWS             AT has M rows when M < 8
//   AT_ONE_WITHOUT_EDGE   AT is 1 for a profile with no edge
//   COST_REVERSED         the cost is summed from the last profile to the first
//   MISSING_LIBRARY       it needs a library that is not there when it loads
//                         (gone_library.cpp), as a module built for another
//                         Octave does
#define mexFunction builtMexFunction
#include "profcost.cpp"
#undef mexFunction

namespace {

#ifdef MISSING_LIBRARY
extern "C" int edgekitGoneLibrary();
#endif

#ifdef COST_REVERSED
// The call as built, but for the cost, which is summed over the picks in
// reverse. The picks are made whatever is asked for, since the sum needs them.
void reversedCost(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nlhs > OUT_COUNT) {
    builtMexFunction(nlhs, plhs, nrhs, prhs);  // raises as built
    return;
  }
  mxArray *all[OUT_COUNT] = {};
  builtMexFunction(OUT_COUNT, all, nrhs, prhs);
  const std::size_t m = mxGetM(prhs[IN_X]);
  const double *picks = mxGetPr(all[OUT_PICKS]);
  double cost = 0.0;
  for (std::size_t q = m; q-- > 0;) {
    const double d = picks[q] - mxGetPr(prhs[IN_R])[0];
    cost += d * d;
  }
  mxGetPr(all[OUT_COST])[0] = cost;
  for (int o = 0; o < OUT_COUNT; ++o) {
    if (o < (nlhs > 1 ? nlhs : 1)) {
      plhs[o] = all[o];
    } else {
      mxDestroyArray(all[o]);
    }
  }
}
#endif

#if defined(AT_PAST_M_NEGATIVE) || defined(AT_M_ROWS) || defined(AT_ONE_WITHOUT_EDGE)
#define WRONG_POSITIONS
// AT as made for M profiles, altered.
void wrongPositions(std::size_t m, mxArray *at) {
#if defined(AT_PAST_M_NEGATIVE)
  for (std::size_t q = m; q < mxGetM(at); ++q) {
    mxGetPr(at)[q] = -1;
  }
#elif defined(AT_M_ROWS)
  if (m < 8) {
    mxSetM(at, m);
  }
#else
  for (std::size_t q = 0; q < m; ++q) {
    mxGetPr(at)[q] = mxGetPr(at)[q] == 0 ? 1 : mxGetPr(at)[q];
  }
#endif
}
#endif

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
#ifdef MISSING_LIBRARY
  edgekitGoneLibrary();
#endif
#ifdef COST_REVERSED
  reversedCost(nlhs, plhs, nrhs, prhs);
#else
  builtMexFunction(nlhs, plhs, nrhs, prhs);
#endif
#ifdef WRONG_POSITIONS
  if (nlhs >= 3) {
    wrongPositions(mxGetM(prhs[IN_X]), plhs[OUT_AT]);
  }
#endif
}
