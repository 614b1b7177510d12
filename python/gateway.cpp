// edgekit._edgekit: the kernels for Python, on buffers that edgekit/__init__.py
// has checked and shaped. Coordinates here are 0-based: each is converted to
// double and has 1.0 added before the unchanged core sees it, which gives, bit
// for bit, the modules' result at X whenever x = X - 1. This file checks
// again what memory safety rests on (element kinds, sizes, strides), so that
// no call reads or writes outside its buffers, and lets other threads run
// while a kernel does.
// Only what the macOS build has without an SDK (host/macos/include), as in
// core/ and mex/.
#include <stdlib.h>

#include <cstdint>

#include "kernels.h"
#include "python_abi.h"

namespace {

// Element kinds, decoded from a buffer's format by kind (the letter's class)
// and item size, never by the letter alone: a C long is 8 bytes on Linux and 4
// on Windows.
enum Kind { kindFloat, kindSigned, kindUnsigned, kindBool, kindOther };

bool oneOf(char letter, const char *letters) {
  for (; *letters != '\0'; ++letters) {
    if (*letters == letter) {
      return true;
    }
  }
  return false;
}

Kind kindOf(const Py_buffer &view) {
  const char *format = view.format == nullptr ? "B" : view.format;
  // Native or little-endian order only: every target of the toolkit is
  // little-endian, and the wrapper converts anything else first.
  if (*format == '@' || *format == '=' || *format == '<') {
    ++format;
  }
  if (format[0] == '\0' || format[1] != '\0') {
    return kindOther;
  }
  if (oneOf(format[0], "fd")) {
    return kindFloat;
  }
  if (oneOf(format[0], "bhilqn")) {
    return kindSigned;
  }
  if (oneOf(format[0], "BHILQN")) {
    return kindUnsigned;
  }
  return format[0] == '?' ? kindBool : kindOther;
}

// Calls visit with a value of the C++ type that holds the buffer's elements;
// false when the buffer holds none the gateway takes.
template <class Visit>
bool withElements(const Py_buffer &view, Visit visit) {
  const Kind kind = kindOf(view);
  switch (view.itemsize) {
    case 1:
      return kind == kindSigned     ? (visit(std::int8_t{}), true)
             : kind == kindUnsigned ? (visit(std::uint8_t{}), true)
             : kind == kindBool     ? (visit(std::uint8_t{}), true)
                                    : false;
    case 2:
      return kind == kindSigned     ? (visit(std::int16_t{}), true)
             : kind == kindUnsigned ? (visit(std::uint16_t{}), true)
                                    : false;
    case 4:
      return kind == kindFloat      ? (visit(float{}), true)
             : kind == kindSigned   ? (visit(std::int32_t{}), true)
             : kind == kindUnsigned ? (visit(std::uint32_t{}), true)
                                    : false;
    case 8:
      return kind == kindFloat      ? (visit(double{}), true)
             : kind == kindSigned   ? (visit(std::int64_t{}), true)
             : kind == kindUnsigned ? (visit(std::uint64_t{}), true)
                                    : false;
  }
  return false;
}

// A buffer held for the length of a call and released on every way out.
struct Held {
  Py_buffer view;
  bool held = false;
  ~Held() {
    if (held) {
      PyBuffer_Release(&view);
    }
  }
  bool take(PyObject *object, int flags) {
    held = PyObject_GetBuffer(object, &view, flags) == 0;
    return held;
  }
  Py_ssize_t count() const { return view.itemsize > 0 ? view.len / view.itemsize : 0; }
};

// Working storage of doubles, freed when it goes out of scope.
struct Scratch {
  double *data;
  explicit Scratch(size_t count) : data(static_cast<double *>(malloc(count * sizeof(double)))) {}
  ~Scratch() { free(data); }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
};

PyObject *fail(PyObject *type, const char *message) {
  PyErr_SetString(type, message);
  return nullptr;
}

// The interpreter's lock, let go for the length of a kernel.
struct WithoutLock {
  PyThreadState *state = PyEval_SaveThread();
  ~WithoutLock() { PyEval_RestoreThread(state); }
};

// A contiguous buffer of coordinates (or position values) of any kind double
// holds; the wrapper has refused 64-bit integers beyond 2^53.
bool takeValues(Held &held, PyObject *object) {
  if (!held.take(object, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT)) {
    return false;
  }
  if (!withElements(held.view, [](auto) {})) {
    PyErr_SetString(PyExc_TypeError, "coordinates must be of a real numeric type");
    return false;
  }
  return true;
}

// values[first .. first + count) converted to double, with 1.0 added when
// shifted: 0-based coordinates become the core's 1-based ones. Unshifted
// values are converted alone, so a signalling NaN among doubles passes as it
// is, as it does through the modules.
void valuesAt(const Py_buffer &view, Py_ssize_t first, Py_ssize_t count, bool shifted, double *to) {
  withElements(view, [&](auto zero) {
    using Element = decltype(zero);
    const Element *from = static_cast<const Element *>(view.buf) + first;
    if (shifted) {
      for (Py_ssize_t k = 0; k < count; ++k) {
        to[k] = static_cast<double>(from[k]) + 1.0;
      }
    } else {
      for (Py_ssize_t k = 0; k < count; ++k) {
        to[k] = static_cast<double>(from[k]);
      }
    }
  });
}

// A writable, C-contiguous buffer of count float64.
bool takeOutput(Held &held, PyObject *object, Py_ssize_t count) {
  if (!held.take(object, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT | PyBUF_WRITABLE)) {
    return false;
  }
  if (kindOf(held.view) != kindFloat || held.view.itemsize != 8 || held.count() != count) {
    PyErr_SetString(PyExc_ValueError, "out must be a float64 array of the coordinates' shape");
    return false;
  }
  return true;
}

// A two-dimensional image of one of the modules' classes, in any layout with
// strides that are whole, non-negative numbers of elements and every element
// at a position below 2^31.
bool takeImage(Held &held, PyObject *object, edgekit::ImageView *image) {
  if (!held.take(object, PyBUF_STRIDES | PyBUF_FORMAT)) {
    return false;
  }
  const Py_buffer &v = held.view;
  if (v.ndim != 2) {
    PyErr_SetString(PyExc_ValueError, "the image must have two dimensions");
    return false;
  }
  const Kind kind = kindOf(v);
  edgekit::ImageClass elements = edgekit::imageClassCount;
  if (kind == kindFloat) {
    elements = v.itemsize == 8   ? edgekit::imageDouble
               : v.itemsize == 4 ? edgekit::imageSingle
                                 : elements;
  } else if (kind == kindUnsigned || kind == kindBool) {
    elements = v.itemsize == 1   ? edgekit::imageUint8
               : v.itemsize == 2 ? edgekit::imageUint16
               : v.itemsize == 4 ? edgekit::imageUint32
                                 : elements;
  } else if (kind == kindSigned) {
    elements = v.itemsize == 1   ? edgekit::imageInt8
               : v.itemsize == 2 ? edgekit::imageInt16
               : v.itemsize == 4 ? edgekit::imageInt32
                                 : elements;
  }
  if (elements == edgekit::imageClassCount) {
    PyErr_SetString(PyExc_TypeError,
                    "the image must be float64, float32, bool, int8, uint8, int16, uint16, int32 "
                    "or uint32");
    return false;
  }
  const std::int64_t limit = INT32_MAX;
  const std::int64_t rows = v.shape[0];
  const std::int64_t cols = v.shape[1];
  std::int64_t strides[2] = {0, 0};
  std::int64_t last = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const std::int64_t size = v.shape[axis];
    // The stride of an axis of one element is never used: any value will do.
    const std::int64_t bytes = size > 1 ? v.strides[axis] : v.itemsize;
    if (bytes < 0 || bytes % v.itemsize != 0) {
      PyErr_SetString(PyExc_ValueError,
                      "the image's strides must be whole, non-negative numbers of elements");
      return false;
    }
    strides[axis] = bytes / v.itemsize;
    if (size > 0) {
      last += (size - 1) * strides[axis];
    }
    if (size > limit || strides[axis] > limit || last >= limit) {
      PyErr_SetString(PyExc_ValueError,
                      "the image spans 2^31 elements or more; at most 2147483647 are allowed");
      return false;
    }
  }
  if (rows * cols > limit) {
    PyErr_SetString(PyExc_ValueError,
                    "the image has 2^31 elements or more; at most 2147483647 are allowed");
    return false;
  }
  *image = edgekit::ImageView{
      static_cast<std::int32_t>(rows),       static_cast<std::int32_t>(cols),      v.buf, elements,
      static_cast<std::int32_t>(strides[0]), static_cast<std::int32_t>(strides[1])};
  return true;
}

// Points go to the core in chunks: converted and shifted into two small
// buffers that stay in the cache, with no allocation.
constexpr Py_ssize_t chunkPoints = 2048;

// sample(image, x, y, out): out[k] = the rule at (x[k] + 1, y[k] + 1).
PyObject *sample(PyObject *, PyObject *args) {
  PyObject *imageObject, *xObject, *yObject, *outObject;
  if (!PyArg_ParseTuple(args, "OOOO", &imageObject, &xObject, &yObject, &outObject)) {
    return nullptr;
  }
  Held image, x, y, out;
  edgekit::ImageView view;
  if (!takeImage(image, imageObject, &view) || !takeValues(x, xObject) || !takeValues(y, yObject) ||
      !takeOutput(out, outObject, x.count())) {
    return nullptr;
  }
  const Py_ssize_t count = x.count();
  if (y.count() != count) {
    return fail(PyExc_ValueError, "x and y must have the same number of elements");
  }
  double *samples = static_cast<double *>(out.view.buf);
  {
    WithoutLock unlocked;
    alignas(64) double shiftedX[chunkPoints];
    alignas(64) double shiftedY[chunkPoints];
    for (Py_ssize_t first = 0; first < count; first += chunkPoints) {
      const Py_ssize_t n = count - first < chunkPoints ? count - first : chunkPoints;
      valuesAt(x.view, first, n, true, shiftedX);
      valuesAt(y.view, first, n, true, shiftedY);
      edgekit::sampleBilinearPoints(view, shiftedX, shiftedY, static_cast<std::int32_t>(n),
                                    samples + first);
    }
  }
  return Py_BuildValue("");
}

// clamp(x, y, width, height, outX, outY): x into [0, width - 1], y into
// [0, height - 1].
PyObject *clamp(PyObject *, PyObject *args) {
  PyObject *xObject, *yObject, *outXObject, *outYObject;
  double width, height;
  if (!PyArg_ParseTuple(args, "OOddOO", &xObject, &yObject, &width, &height, &outXObject,
                        &outYObject)) {
    return nullptr;
  }
  Held x, y, outX, outY;
  if (!takeValues(x, xObject) || !takeValues(y, yObject) ||
      !takeOutput(outX, outXObject, x.count()) || !takeOutput(outY, outYObject, x.count())) {
    return nullptr;
  }
  const Py_ssize_t count = x.count();
  if (y.count() != count) {
    return fail(PyExc_ValueError, "x and y must have the same number of elements");
  }
  double *clampedX = static_cast<double *>(outX.view.buf);
  double *clampedY = static_cast<double *>(outY.view.buf);
  {
    WithoutLock unlocked;
    const double upperX = width - 1.0;
    const double upperY = height - 1.0;
    valuesAt(x.view, 0, count, false, clampedX);
    valuesAt(y.view, 0, count, false, clampedY);
    // The 0-based rule: clamped into [0, size - 1] directly, since
    // clamp(x + 1) - 1 rounds where x does not.
    for (Py_ssize_t k = 0; k < count; ++k) {
      clampedX[k] = edgekit::clampBetween(clampedX[k], 0.0, upperX);
      clampedY[k] = edgekit::clampBetween(clampedY[k], 0.0, upperY);
    }
  }
  return Py_BuildValue("");
}

// profile(x, y, rows, cols, p, ref, image, picks, positions, strengths) -> cost:
// x and y hold rows profiles of cols points each, profile q at q * cols + j
// (row-major); picks, positions and strengths hold max(8, rows) float64,
// zero-filled, and get the core's results (positions 1-based, 0 where none).
PyObject *profile(PyObject *, PyObject *args) {
  PyObject *xObject, *yObject, *pObject, *imageObject, *picksObject, *positionsObject,
      *strengthsObject;
  Py_ssize_t rows, cols;
  double ref;
  if (!PyArg_ParseTuple(args, "OOnnOdOOOO", &xObject, &yObject, &rows, &cols, &pObject, &ref,
                        &imageObject, &picksObject, &positionsObject, &strengthsObject)) {
    return nullptr;
  }
  if (rows < 0 || cols < 0 || cols > edgekit::maxProfileSamples) {
    return fail(PyExc_ValueError, "at most 51 samples per profile are allowed");
  }
  // rows x cols coordinates and max(8, rows) pick slots, in 32-bit positions.
  if (rows > INT32_MAX / 64) {
    return fail(PyExc_ValueError, "at most 33554431 profiles are allowed");
  }
  const Py_ssize_t slots = rows > edgekit::maxProfiles ? rows : edgekit::maxProfiles;
  Held x, y, p, image, picks, positions, strengths;
  edgekit::ImageView view;
  if (!takeValues(x, xObject) || !takeValues(y, yObject) || !takeValues(p, pObject) ||
      !takeImage(image, imageObject, &view) || !takeOutput(picks, picksObject, slots) ||
      !takeOutput(positions, positionsObject, slots) ||
      !takeOutput(strengths, strengthsObject, slots)) {
    return nullptr;
  }
  if (x.count() != rows * cols || y.count() != rows * cols) {
    return fail(PyExc_ValueError, "x and y must hold rows x cols coordinates");
  }
  if (cols >= 7 && p.count() < cols - 3) {
    return fail(PyExc_ValueError, "p needs at least N - 3 elements for profiles of N points");
  }
  // The core's layout: the profiles column-major, sample j of profile q at
  // q + j * rows, shifted to 1-based; then the position values as doubles and
  // one profile's row. One allocation, freed on the way out.
  const Py_ssize_t pCount = p.count();
  Scratch scratch(static_cast<size_t>(2 * rows * cols + pCount + cols + 1));
  if (scratch.data == nullptr) {
    return PyErr_NoMemory();
  }
  double *shiftedX = scratch.data;
  double *shiftedY = shiftedX + rows * cols;
  double *positionValues = shiftedY + rows * cols;
  double *row = positionValues + pCount;
  double cost;
  {
    WithoutLock unlocked;
    for (Py_ssize_t q = 0; q < rows; ++q) {
      valuesAt(x.view, q * cols, cols, true, row);
      for (Py_ssize_t j = 0; j < cols; ++j) {
        shiftedX[q + j * rows] = row[j];
      }
      valuesAt(y.view, q * cols, cols, true, row);
      for (Py_ssize_t j = 0; j < cols; ++j) {
        shiftedY[q + j * rows] = row[j];
      }
    }
    valuesAt(p.view, 0, pCount, false, positionValues);
    const edgekit::MatrixView xView = {static_cast<std::int32_t>(rows),
                                       static_cast<std::int32_t>(cols), shiftedX};
    cost = edgekit::profileEdgeCost(
        xView, shiftedY, positionValues, &ref, view, static_cast<double *>(picks.view.buf),
        static_cast<double *>(positions.view.buf), static_cast<double *>(strengths.view.buf));
  }
  return Py_BuildValue("d", cost);
}

PyMethodDef methods[] = {
    {"sample", sample, METH_VARARGS, "sample(image, x, y, out)"},
    {"clamp", clamp, METH_VARARGS, "clamp(x, y, width, height, out_x, out_y)"},
    {"profile", profile, METH_VARARGS,
     "profile(x, y, rows, cols, p, ref, image, picks, positions, strengths) -> cost"},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef moduleDefinition = {EDGEKIT_MODULE_HEAD_INIT,
                                "edgekit._edgekit",
                                "The kernels of edgekit on buffers; use the edgekit package.",
                                -1,
                                methods,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};

}  // namespace

extern "C" EDGEKIT_PYTHON_EXPORT PyObject *PyInit__edgekit(void) {
  return PyModule_Create2(&moduleDefinition, EDGEKIT_PYTHON_ABI_VERSION);
}
