// The test host's array library: arrays of every class a user can pass,
// allocated exactly to size so that a read past the end is caught by the
// sanitizers, and a log of every host call. Modules may be called from
// several threads at once: each thread keeps its own log, while the count of
// live arrays is one for the process, since an array made on one thread may
// be destroyed on another.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "testhost.h"

struct mxArray_tag {
  testhostClass cls;
  int flags;
  size_t m;
  size_t n;
  void *real;  // exactly m * n elements of the class, or null
  double *imaginary;
};

namespace {

thread_local std::vector<testhostCall> callLog;
std::atomic<int> liveArrays{0};

size_t elementSize(testhostClass cls) {
  switch (cls) {
    case testhostDouble:
      return sizeof(double);
    case testhostSingle:
    case testhostInt32:
      return 4;
    case testhostChar:
      return 2;
    case testhostLogical:
      return 1;
    case testhostCell:
    case testhostStruct:
      return sizeof(void *);
  }
  return 1;
}

void *allocateZeroed(size_t count, size_t size) {
  if (count == 0) {
    return nullptr;
  }
  void *data = std::calloc(count, size);
  if (data == nullptr) {
    std::abort();
  }
  return data;
}

}  // namespace

extern "C" {

mxArray *testhostNewArray(testhostClass cls, size_t m, size_t n, int flags) {
  mxArray *array = new mxArray_tag{cls, flags, m, n, nullptr, nullptr};
  if (!(flags & testhostNoData)) {
    array->real = allocateZeroed(m * n, elementSize(cls));
    if ((flags & testhostComplex) && cls == testhostDouble) {
      array->imaginary = static_cast<double *>(allocateZeroed(m * n, sizeof(double)));
    }
  }
  ++liveArrays;
  return array;
}

mxArray *testhostNewDouble(size_t m, size_t n, const double *values) {
  mxArray *array = testhostNewArray(testhostDouble, m, n, 0);
  if (values != nullptr && m * n > 0) {
    std::memcpy(array->real, values, m * n * sizeof(double));
  }
  return array;
}

double *testhostImaginary(const mxArray *array) { return array->imaginary; }

void testhostDestroy(mxArray *array) {
  if (array == nullptr) {
    return;
  }
  std::free(array->real);
  std::free(array->imaginary);
  delete array;
  --liveArrays;
}

int testhostLiveArrays(void) { return liveArrays; }

void testhostClearLog(void) { callLog.clear(); }

int testhostLogLength(void) { return static_cast<int>(callLog.size()); }

testhostCall testhostLogEntry(int index) { return callLog.at(static_cast<size_t>(index)); }

void testhostRecord(const char *function, const mxArray *array, long long m, long long n) {
  callLog.push_back(testhostCall{function, array, m, n});
}

size_t mxGetM(const mxArray *array) {
  testhostRecord("mxGetM", array, 0, 0);
  return array->m;
}

size_t mxGetN(const mxArray *array) {
  testhostRecord("mxGetN", array, 0, 0);
  return array->n;
}

size_t mxGetNumberOfElements(const mxArray *array) {
  testhostRecord("mxGetNumberOfElements", array, 0, 0);
  return array->m * array->n;
}

bool mxIsDouble(const mxArray *array) {
  testhostRecord("mxIsDouble", array, 0, 0);
  return array->cls == testhostDouble;
}

bool mxIsSparse(const mxArray *array) {
  testhostRecord("mxIsSparse", array, 0, 0);
  return (array->flags & testhostSparse) != 0;
}

const char *mxGetClassName(const mxArray *array) {
  testhostRecord("mxGetClassName", array, 0, 0);
  static const char *const names[] = {"double", "single", "char",  "logical",
                                      "int32",  "cell",   "struct"};
  return names[array->cls];
}

double *mxGetPr(const mxArray *array) {
  testhostRecord("mxGetPr", array, 0, 0);
  return array->cls == testhostDouble ? static_cast<double *>(array->real) : nullptr;
}

mxArray *mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag) {
  if (m < 0 || n < 0) {
    // No gateway may ask for this: the checks come first.
    std::fprintf(stderr, "mxCreateDoubleMatrix: negative size %d x %d\n", m, n);
    std::abort();
  }
  mxArray *array = testhostNewArray(testhostDouble, static_cast<size_t>(m), static_cast<size_t>(n),
                                    flag == mxCOMPLEX ? testhostComplex : 0);
  testhostRecord("mxCreateDoubleMatrix_700", array, m, n);
  return array;
}

}  // extern "C"
