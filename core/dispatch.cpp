// Chooses the instruction-set path of the array kernels once, from what the
// processor reports, and routes every array call through it.
#include "kernels.h"
#include "paths.h"

bool kernelPathAvailable(KernelPath path) {
  switch (path) {
    case kernelPathPlain:
      return true;
#if EDGEKIT_HAVE_X86_64_PATHS
    case kernelPathSse2:
      return true;  // part of x86-64
    case kernelPathAvx2:
      // Also checks that the operating system saves the 256-bit registers.
      return __builtin_cpu_supports("avx2");
    case kernelPathAvx512:
      // The AVX-512 path reuses the AVX2 kernels for clamping and picking.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

KernelPath bestKernelPath() {
  static const KernelPath best = [] {
    KernelPath chosen = kernelPathPlain;
    for (int path = kernelPathPlain; path < kernelPathCount; ++path) {
      if (kernelPathAvailable(static_cast<KernelPath>(path))) {
        chosen = static_cast<KernelPath>(path);
      }
    }
    return chosen;
  }();
  return best;
}

const char *kernelPathName(KernelPath path) {
  switch (path) {
    case kernelPathPlain:
      return "plain";
    case kernelPathSse2:
      return "sse2";
    case kernelPathAvx2:
      return "avx2";
    case kernelPathAvx512:
      return "avx512";
    default:
      return "unknown";
  }
}

void sampleBilinearPointsOn(KernelPath path, MatrixView image, const double *x, const double *y,
                            std::int32_t count, double *samples) {
  switch (path) {
#if EDGEKIT_HAVE_X86_64_PATHS
    case kernelPathSse2:
      sampleBilinearPointsSse2(image, x, y, count, samples);
      return;
    case kernelPathAvx2:
      sampleBilinearPointsAvx2(image, x, y, count, samples);
      return;
    case kernelPathAvx512:
      sampleBilinearPointsAvx512(image, x, y, count, samples);
      return;
#endif
    default:
      sampleBilinearPointsPlain(image, x, y, count, samples);
      return;
  }
}

void clampCoordinateArraysOn(KernelPath path, MatrixView x, const double *y, double upperX,
                             double upperY, double *clampedX, double *clampedY) {
  switch (path) {
#if EDGEKIT_HAVE_X86_64_PATHS
    case kernelPathSse2:
      clampCoordinateArraysSse2(x, y, upperX, upperY, clampedX, clampedY);
      return;
    case kernelPathAvx2:
    case kernelPathAvx512:
      // Bound by memory traffic already at four lanes (docs/performance.md).
      clampCoordinateArraysAvx2(x, y, upperX, upperY, clampedX, clampedY);
      return;
#endif
    default:
      clampCoordinateArraysPlain(x, y, upperX, upperY, clampedX, clampedY);
      return;
  }
}

void sampleBilinearPoints(MatrixView image, const double *x, const double *y, std::int32_t count,
                          double *samples) {
  sampleBilinearPointsOn(bestKernelPath(), image, x, y, count, samples);
}

void clampCoordinateArrays(MatrixView x, const double *y, double upperX, double upperY,
                           double *clampedX, double *clampedY) {
  clampCoordinateArraysOn(bestKernelPath(), x, y, upperX, upperY, clampedX, clampedY);
}
