// Chooses the instruction-set path of the array kernels once, from what the
// processor reports, and routes every array call through it.
#include "kernels.h"
#include "kernel_paths.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <cpuid.h>
#endif

namespace edgekit {

#if EDGEKIT_HAVE_X86_64_PATHS
namespace {

struct ProcessorFeatures {
  bool avx2;
  bool avx512f;
};

// Read from the processor itself rather than from a compiler runtime, which a
// module cannot count on in every host. A feature counts only when the
// processor has it and the operating system saves its registers (XCR0).
ProcessorFeatures readProcessorFeatures() {
  ProcessorFeatures features = {false, false};
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    return features;
  }
  const unsigned osSavesState = 1u << 27;
  const unsigned hasAvx = 1u << 28;
  if ((ecx & osSavesState) == 0 || (ecx & hasAvx) == 0) {
    return features;
  }
  unsigned xcr0, xcr0High;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  const unsigned ymmState = 0x6;   // SSE and AVX halves
  const unsigned zmmState = 0xe6;  // those, the opmask and both ZMM halves
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    return features;
  }
  features.avx2 = (xcr0 & ymmState) == ymmState && (ebx & (1u << 5)) != 0;
  features.avx512f = (xcr0 & zmmState) == zmmState && (ebx & (1u << 16)) != 0;
  return features;
}

const ProcessorFeatures &processorFeatures() {
  static const ProcessorFeatures features = readProcessorFeatures();
  return features;
}

}  // namespace
#endif

bool kernelPathAvailable(KernelPath path) {
  switch (path) {
    case kernelPathPlain:
      return true;
#if EDGEKIT_HAVE_X86_64_PATHS
    case kernelPathSse2:
      return true;  // part of x86-64
    case kernelPathAvx2:
      return processorFeatures().avx2;
    case kernelPathAvx512:
      // The AVX-512 path reuses the AVX2 kernels for clamping and picking.
      return processorFeatures().avx2 && processorFeatures().avx512f;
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

}  // namespace edgekit
