// The test host's libmex: errors raised by a module unwind to the host's call
// with longjmp, as across a host boundary no C++ exception may pass. The error
// state is the calling thread's own: a host may run modules on several
// threads at once, and each call's error unwinds to its own thread's caller.
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "testhost.h"

namespace {

thread_local std::jmp_buf *activeCall = nullptr;
thread_local char errorId[128];
thread_local char errorMessage[1024];

}  // namespace

extern "C" {

int testhostCallModule(testhostEntry entry, int nlhs, mxArray *plhs[], int nrhs,
                       const mxArray *prhs[]) {
  std::jmp_buf here;
  std::jmp_buf *outer = activeCall;
  errorId[0] = '\0';
  errorMessage[0] = '\0';
  activeCall = &here;
  if (setjmp(here) != 0) {
    activeCall = outer;
    return 1;
  }
  entry(nlhs, plhs, nrhs, prhs);
  activeCall = outer;
  return 0;
}

const char *testhostErrorId(void) { return errorId; }

const char *testhostErrorMessage(void) { return errorMessage; }

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  testhostRecord("mexErrMsgIdAndTxt", nullptr, 0, 0);
  std::snprintf(errorId, sizeof errorId, "%s", identifier);
  va_list args;
  va_start(args, format);
  std::vsnprintf(errorMessage, sizeof errorMessage, format, args);
  va_end(args);
  if (activeCall == nullptr) {
    std::fprintf(stderr, "error outside a module call: %s: %s\n", errorId, errorMessage);
    std::abort();
  }
  std::longjmp(*activeCall, 1);
}

}  // extern "C"
