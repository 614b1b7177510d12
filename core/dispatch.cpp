// Chooses the instruction-set path of the array kernels from what the
// processor reports, and routes every array call through it: the table below
// says which form of each kernel a path runs.
#include "kernel_paths.h"
#include "kernels.h"

#if EDGEKIT_HAVE_X86_64_PATHS
#include <cpuid.h>
#endif

namespace edgekit {
namespace {

struct PathKernels {
  SamplePoints samplePoints;
  void (*clampArrays)(MatrixView x, const double *y, double upperX, double upperY, double *clampedX,
                      double *clampedY);
  // Null on the plain path, which rates each profile as soon as it is sampled.
  PickEdges pickEdges;
};

#if EDGEKIT_HAVE_X86_64_PATHS
const PathKernels pathKernels[kernelPathCount] = {
    {sampleBilinearPointsPlain, clampCoordinateArraysPlain, nullptr},
    {sampleBilinearPointsSse2, clampCoordinateArraysSse2, pickEdgesOneByOne},
    {sampleBilinearPointsAvx2, clampCoordinateArraysAvx2, pickEdgesAvx2},
    // Clamping is bound by memory traffic already at four lanes, and the
    // pick runs four profiles at once (docs/performance.md).
    {sampleBilinearPointsAvx512, clampCoordinateArraysAvx2, pickEdgesAvx2},
};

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

// The largest data or unified cache a cache-parameter leaf lists (Intel's
// leaf 4, AMD's 0x8000001D, the same layout), 0 when it lists none.
std::int64_t largestCacheBytes(unsigned leaf) {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid_max(leaf & 0x80000000u, nullptr) < leaf) {
    return 0;
  }
  std::int64_t largest = 0;
  for (unsigned index = 0; index < 16; ++index) {
    __cpuid_count(leaf, index, eax, ebx, ecx, edx);
    const unsigned type = eax & 0x1f;  // 0: no more caches, 2: instructions
    if (type == 0) {
      break;
    }
    if (type == 2) {
      continue;
    }
    const std::int64_t ways = ((ebx >> 22) & 0x3ff) + 1;
    const std::int64_t partitions = ((ebx >> 12) & 0x3ff) + 1;
    const std::int64_t lineBytes = (ebx & 0xfff) + 1;
    const std::int64_t sets = static_cast<std::int64_t>(ecx) + 1;
    const std::int64_t bytes = ways * partitions * lineBytes * sets;
    largest = bytes > largest ? bytes : largest;
  }
  return largest;
}

std::int64_t readLastLevelCacheBytes() {
  const std::int64_t intel = largestCacheBytes(4);
  return intel > 0 ? intel : largestCacheBytes(0x8000001d);
}

// The last-level cache's size, or -1 until the first call has read it; read
// and written atomically as chosenPathPlusOne below.
std::int64_t lastLevelCacheBytes = -1;
#else
const PathKernels pathKernels[kernelPathCount] = {
    {sampleBilinearPointsPlain, clampCoordinateArraysPlain, nullptr},
};
#endif

// The chosen path plus one; 0 until the first call has chosen. A plain int
// read and written atomically, constant-initialised, so concurrent first calls
// need neither a lock nor a guarded static: each may detect, all store the
// same value.
int chosenPathPlusOne = 0;

KernelPath choosePath() {
  KernelPath chosen = kernelPathPlain;
  for (int path = kernelPathPlain; path < kernelPathCount; ++path) {
    if (kernelPathAvailable(static_cast<KernelPath>(path))) {
      chosen = static_cast<KernelPath>(path);
    }
  }
  return chosen;
}

const PathKernels &kernelsOf(KernelPath path) { return pathKernels[path]; }

}  // namespace

#if EDGEKIT_HAVE_X86_64_PATHS
std::int64_t everyPointPrefetchBytes() {
  std::int64_t bytes = __atomic_load_n(&lastLevelCacheBytes, __ATOMIC_RELAXED);
  if (bytes < 0) {
    bytes = readLastLevelCacheBytes();
    __atomic_store_n(&lastLevelCacheBytes, bytes, __ATOMIC_RELAXED);
  }
  return bytes > 0 ? bytes : INT64_MAX;
}

void setEveryPointPrefetchBytes(std::int64_t bytes) {
  __atomic_store_n(&lastLevelCacheBytes, bytes, __ATOMIC_RELAXED);
}
#endif

bool kernelPathAvailable(KernelPath path) {
#if EDGEKIT_HAVE_X86_64_PATHS
  switch (path) {
    case kernelPathPlain:
    case kernelPathSse2:  // part of x86-64
      return true;
    case kernelPathAvx2:
      return readProcessorFeatures().avx2;
    case kernelPathAvx512Sampling: {
      const ProcessorFeatures features = readProcessorFeatures();
      return features.avx2 && features.avx512f;
    }
    case kernelPathCount:
      break;
  }
  return false;
#else
  return path == kernelPathPlain;
#endif
}

KernelPath bestKernelPath() {
  int chosen = __atomic_load_n(&chosenPathPlusOne, __ATOMIC_RELAXED);
  if (chosen == 0) {
    chosen = choosePath() + 1;
    __atomic_store_n(&chosenPathPlusOne, chosen, __ATOMIC_RELAXED);
  }
  return static_cast<KernelPath>(chosen - 1);
}

const char *kernelPathName(KernelPath path) {
  switch (path) {
    case kernelPathPlain:
      return "plain";
    case kernelPathSse2:
      return "sse2";
    case kernelPathAvx2:
      return "avx2";
    case kernelPathAvx512Sampling:
      return "avx512";
    case kernelPathCount:
      break;
  }
  return "unknown";
}

void sampleBilinearPointsOn(KernelPath path, ImageView image, const double *x, const double *y,
                            std::int32_t count, double *samples) {
  kernelsOf(path).samplePoints(image, x, y, count, samples);
}

void clampCoordinateArraysOn(KernelPath path, MatrixView x, const double *y, double upperX,
                             double upperY, double *clampedX, double *clampedY) {
  kernelsOf(path).clampArrays(x, y, upperX, upperY, clampedX, clampedY);
}

double profileEdgeCostOn(KernelPath path, MatrixView x, const double *y,
                         const double *positionValues, const double *ref, ImageView image,
                         double *picks, double *pickPositions, double *strengths) {
  const PathKernels &kernels = kernelsOf(path);
  if (kernels.pickEdges == nullptr) {
    return profileEdgeCostPlain(x, y, positionValues, ref, image, picks, pickPositions, strengths);
  }
  return profileEdgeCostSampledFirst(x, y, positionValues, ref, image, picks, pickPositions,
                                     strengths, kernels.samplePoints, kernels.pickEdges);
}

void sampleBilinearPoints(ImageView image, const double *x, const double *y, std::int32_t count,
                          double *samples) {
  sampleBilinearPointsOn(bestKernelPath(), image, x, y, count, samples);
}

void clampCoordinateArrays(MatrixView x, const double *y, double upperX, double upperY,
                           double *clampedX, double *clampedY) {
  clampCoordinateArraysOn(bestKernelPath(), x, y, upperX, upperY, clampedX, clampedY);
}

double profileEdgeCost(MatrixView x, const double *y, const double *positionValues,
                       const double *ref, ImageView image, double *picks, double *pickPositions,
                       double *strengths) {
  return profileEdgeCostOn(bestKernelPath(), x, y, positionValues, ref, image, picks, pickPositions,
                           strengths);
}

}  // namespace edgekit
