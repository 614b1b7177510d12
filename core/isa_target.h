// EDGEKIT_TARGET_BEGIN("isa") ... EDGEKIT_TARGET_END: the functions between
// them are compiled for that instruction set, whatever the compiler's own
// target. The option lives with the code that needs it, so each build of an
// instruction-set file (CMake's, mkoctfile's, the Octave package's Makefile)
// compiles it alike, with no flag of its own. Placed after the intrinsics
// headers, which declare each intrinsic with its own target, and after every
// header with functions of external linkage, which have to stay plain (the
// linker keeps one copy of each inline function for the whole module); only
// vector_kernels.h, all internal linkage, comes after it.
#ifndef EDGEKIT_CORE_ISA_TARGET_H
#define EDGEKIT_CORE_ISA_TARGET_H

#define EDGEKIT_PRAGMA(...) _Pragma(#__VA_ARGS__)
#if defined(__clang__)
#define EDGEKIT_TARGET_BEGIN(isa) \
  EDGEKIT_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define EDGEKIT_TARGET_END _Pragma("clang attribute pop")
#else
#define EDGEKIT_TARGET_BEGIN(isa) _Pragma("GCC push_options") EDGEKIT_PRAGMA(GCC target(isa))
#define EDGEKIT_TARGET_END _Pragma("GCC pop_options")
#endif

#endif
