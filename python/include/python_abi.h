/* The part of CPython's stable ABI (the limited API of Python 3.11, where the
 * buffer protocol joined it) that the gateway uses, declared under the
 * interpreter's exported names. Written for this toolkit, as host/include/mex.h
 * is for the MEX host: one wheel serves Python 3.11 and every later version,
 * and the build needs no Python headers. Layouts are those the stable ABI
 * fixes (PyObject's head, Py_buffer, the module and method definitions). */
#ifndef EDGEKIT_PYTHON_ABI_H
#define EDGEKIT_PYTHON_ABI_H

#include <stddef.h>

#if defined(_WIN32)
#define EDGEKIT_PYTHON_EXPORT __declspec(dllexport)
#define EDGEKIT_PYTHON_DATA __declspec(dllimport)
#else
#define EDGEKIT_PYTHON_EXPORT __attribute__((visibility("default")))
#define EDGEKIT_PYTHON_DATA
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef ptrdiff_t Py_ssize_t;

/* Only the head of an object: the gateway never changes a reference count,
 * it only borrows its arguments and returns what the interpreter made. */
typedef struct _object {
  Py_ssize_t ob_refcnt;
  void *ob_type;
} PyObject;

typedef struct PyThreadState PyThreadState;

typedef struct bufferinfo {
  void *buf;
  PyObject *obj;
  Py_ssize_t len;
  Py_ssize_t itemsize;
  int readonly;
  int ndim;
  char *format;
  Py_ssize_t *shape;
  Py_ssize_t *strides;
  Py_ssize_t *suboffsets;
  void *internal;
} Py_buffer;

enum {
  PyBUF_SIMPLE = 0,
  PyBUF_WRITABLE = 0x0001,
  PyBUF_FORMAT = 0x0004,
  PyBUF_ND = 0x0008,
  PyBUF_STRIDES = 0x0010 | PyBUF_ND,
  PyBUF_C_CONTIGUOUS = 0x0020 | PyBUF_STRIDES
};

int PyObject_GetBuffer(PyObject *object, Py_buffer *view, int flags);
void PyBuffer_Release(Py_buffer *view);

typedef PyObject *(*PyCFunction)(PyObject *self, PyObject *args);
typedef struct PyMethodDef {
  const char *ml_name;
  PyCFunction ml_meth;
  int ml_flags;
  const char *ml_doc;
} PyMethodDef;
enum { METH_VARARGS = 0x0001 };

typedef struct PyModuleDef_Base {
  PyObject ob_base;
  PyObject *(*m_init)(void);
  Py_ssize_t m_index;
  PyObject *m_copy;
} PyModuleDef_Base;

typedef struct PyModuleDef {
  PyModuleDef_Base m_base;
  const char *m_name;
  const char *m_doc;
  Py_ssize_t m_size;
  PyMethodDef *m_methods;
  void *m_slots;
  void *m_traverse;
  void *m_clear;
  void *m_free;
} PyModuleDef;

/* PyModuleDef_HEAD_INIT: a reference count of 1 and no type. */
#define EDGEKIT_MODULE_HEAD_INIT \
  { {1, NULL}, NULL, 0, NULL }
/* PYTHON_ABI_VERSION, what PyModule_Create passes under the limited API. */
#define EDGEKIT_PYTHON_ABI_VERSION 3

PyObject *PyModule_Create2(PyModuleDef *definition, int apiVersion);

/* Arguments: only "O" conversions and plain numbers, so the size-type
 * variants (PY_SSIZE_T_CLEAN) make no difference. */
int PyArg_ParseTuple(PyObject *args, const char *format, ...);
PyObject *Py_BuildValue(const char *format, ...);

EDGEKIT_PYTHON_DATA extern PyObject *PyExc_TypeError;
EDGEKIT_PYTHON_DATA extern PyObject *PyExc_ValueError;
void PyErr_SetString(PyObject *type, const char *message);
PyObject *PyErr_NoMemory(void);

PyThreadState *PyEval_SaveThread(void);
void PyEval_RestoreThread(PyThreadState *state);

#ifdef __cplusplus
}
#endif

#endif
