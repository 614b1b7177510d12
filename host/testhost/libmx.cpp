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
  std::vector<size_t> dims;     // dims[0] is m, the product of the others n
  std::vector<mwSize> dims700;  // the same in the 32-bit-size binding
};

namespace {

// Each thread's log, in trivially destructible storage: mingw's posix thread
// model emulates thread-local storage and frees it at thread exit before it
// runs destructors (GCC bug 80816), so a thread-local std::vector would be
// destroyed on freed memory. One call makes a few dozen host calls; programs
// that never read the log need not clear it, so it stops at its capacity and
// only reading a log that ran over fails.
const int logCapacity = 4096;
thread_local testhostCall callLog[logCapacity];
thread_local int callLogLength = 0;
thread_local bool callLogOverflowed = false;
std::atomic<int> liveArrays{0};

// Each class as the host names and numbers it, and the size of its elements.
struct ClassInfo {
  const char *name;
  mxClassID id;
  size_t elementSize;
};

const ClassInfo &classInfo(testhostClass cls) {
  static const ClassInfo classes[testhostClassCount] = {
      {"double", mxDOUBLE_CLASS, sizeof(double)},
      {"single", mxSINGLE_CLASS, sizeof(float)},
      {"char", mxCHAR_CLASS, 2},
      {"logical", mxLOGICAL_CLASS, 1},
      {"int32", mxINT32_CLASS, 4},
      {"cell", mxCELL_CLASS, sizeof(void *)},
      {"struct", mxSTRUCT_CLASS, sizeof(void *)},
      {"int8", mxINT8_CLASS, 1},
      {"uint8", mxUINT8_CLASS, 1},
      {"int16", mxINT16_CLASS, 2},
      {"uint16", mxUINT16_CLASS, 2},
      {"uint32", mxUINT32_CLASS, 4},
      {"int64", mxINT64_CLASS, 8},
      {"uint64", mxUINT64_CLASS, 8},
      {"function_handle", mxFUNCTION_CLASS, sizeof(void *)},
  };
  return classes[cls];
}

size_t elementSize(testhostClass cls) { return classInfo(cls).elementSize; }

// m and n as the host reports them: the first dimension, and the product of
// the others.
void setDimensions(mxArray *array, const size_t *dims, int ndims) {
  array->dims.assign(dims, dims + ndims);
  // The 32-bit-size binding cannot hold a count of 2^31 or more; such arrays
  // only exist here to be refused before their dimensions are read.
  array->dims700.assign(dims, dims + ndims);
  array->m = dims[0];
  array->n = 1;
  for (int k = 1; k < ndims; ++k) {
    array->n *= dims[k];
  }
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
  const size_t dims[] = {m, n};
  return testhostNewArrayDims(cls, 2, dims, flags);
}

mxArray *testhostNewArrayDims(testhostClass cls, int ndims, const size_t *dims, int flags) {
  if (ndims < 2) {
    std::fprintf(stderr, "testhostNewArrayDims: %d dimensions; arrays have 2 or more\n", ndims);
    std::abort();
  }
  mxArray *array = new mxArray_tag{cls, flags, 0, 0, nullptr, nullptr, {}, {}};
  setDimensions(array, dims, ndims);
  if (!(flags & testhostNoData)) {
    array->real = allocateZeroed(array->m * array->n, elementSize(cls));
    if ((flags & testhostComplex) && cls == testhostDouble) {
      array->imaginary = static_cast<double *>(allocateZeroed(array->m * array->n, sizeof(double)));
    }
  }
  ++liveArrays;
  return array;
}

size_t testhostElementSize(testhostClass cls) { return elementSize(cls); }

const char *testhostClassName(testhostClass cls) { return classInfo(cls).name; }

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

void testhostClearLog(void) {
  callLogLength = 0;
  callLogOverflowed = false;
}

int testhostLogLength(void) {
  if (callLogOverflowed) {
    std::fprintf(stderr, "test host: more than %d host calls since the log was cleared\n",
                 logCapacity);
    std::abort();
  }
  return callLogLength;
}

testhostCall testhostLogEntry(int index) {
  if (index < 0 || index >= testhostLogLength()) {
    std::fprintf(stderr, "test host: no log entry %d of %d\n", index, callLogLength);
    std::abort();
  }
  return callLog[index];
}

void testhostRecord(const char *function, const mxArray *array, long long m, long long n) {
  if (callLogLength == logCapacity) {
    callLogOverflowed = true;
    return;
  }
  callLog[callLogLength++] = testhostCall{function, array, m, n};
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
  return classInfo(array->cls).name;
}

mxClassID mxGetClassID(const mxArray *array) {
  testhostRecord("mxGetClassID", array, 0, 0);
  return classInfo(array->cls).id;
}

mwSize mxGetNumberOfDimensions_700(const mxArray *array) {
  testhostRecord("mxGetNumberOfDimensions_700", array, 0, 0);
  return static_cast<mwSize>(array->dims700.size());
}

const mwSize *mxGetDimensions_700(const mxArray *array) {
  testhostRecord("mxGetDimensions_700", array, 0, 0);
  return array->dims700.data();
}

void *mxGetData(const mxArray *array) {
  testhostRecord("mxGetData", array, 0, 0);
  return array->real;
}

int mxSetDimensions_700(mxArray *array, const mwSize *dimensions, mwSize count) {
  testhostRecord("mxSetDimensions_700", array, 0, 0);
  std::vector<size_t> dims;
  size_t elements = 1;
  for (mwSize k = 0; k < count; ++k) {
    if (dimensions[k] < 0) {
      std::fprintf(stderr, "mxSetDimensions: negative dimension %d\n", dimensions[k]);
      std::abort();
    }
    dims.push_back(static_cast<size_t>(dimensions[k]));
    elements *= dims.back();
  }
  // Storage stays allocated exactly to size, so the element count is kept;
  // a gateway that changes it has a bug the tests must see.
  if (count < 2 || elements != array->m * array->n) {
    std::fprintf(stderr, "mxSetDimensions: %d dimensions, %zu elements, for an array of %zu\n",
                 count, elements, array->m * array->n);
    std::abort();
  }
  setDimensions(array, dims.data(), count);
  return 0;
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
