// bisample as built, except that the first sample of its first call that
// gives one comes back one unit in the last place higher: a wrong module
// that differs from the right one in a single result, which edgekitcheck
// must refuse (octave/tests/check_selfcheck_wrong_module.m).
#include <cmath>

#define mexFunction builtMexFunction
#include "bisample.cpp"
#undef mexFunction

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  builtMexFunction(nlhs, plhs, nrhs, prhs);
  static bool moved = false;
  if (!moved && mxGetNumberOfElements(plhs[0]) > 0) {
    double *samples = mxGetPr(plhs[0]);
    samples[0] = std::nextafter(samples[0], HUGE_VAL);
    moved = true;
  }
}
