// Shows that a machine runs AVX-512F code correctly: reads CPUID and XCR0 the
// way core/dispatch.cpp does, then checks a few instructions the AVX-512
// kernels rely on against plain scalar arithmetic. Exit 0: all right; 1: a
// wrong result; 77: no AVX-512 here (nothing run).
#include <cpuid.h>
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { exitWrong = 1, exitNoAvx512 = 77 };

static int hasAvx512f(void) {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    return 0;
  }
  const unsigned osSavesState = 1u << 27;
  if ((ecx & osSavesState) == 0) {
    return 0;
  }
  unsigned xcr0, xcr0High;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  const unsigned zmmState = 0xe6;  // SSE, AVX, the opmask and both ZMM halves
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    return 0;
  }
  printf("XCR0 %#x, CPUID.7.0 EBX %#x\n", xcr0, ebx);
  return (xcr0 & zmmState) == zmmState && (ebx & (1u << 16)) != 0;
}

static int sameBits(double a, double b) {
  uint64_t bitsA, bitsB;
  memcpy(&bitsA, &a, sizeof a);
  memcpy(&bitsB, &b, sizeof b);
  return bitsA == bitsB;
}

static int failures = 0;

static void expectBits(const char *what, int lane, double got, double expected) {
  if (!sameBits(got, expected)) {
    printf("%s lane %d: got %a, expected %a\n", what, lane, got, expected);
    ++failures;
  }
}

// Values whose sums round: 0.1-steps against powers of two and a tiny term.
static const double left[8] = {0.1, 0.2, 1e16, -3.5, 1.0, 0x1p-1074, -0.0, 7.25};
static const double right[8] = {0.2, 0.7, 1.0, 3.5, 0x1p-53, 0x1p-1074, -0.0, -1e-3};

__attribute__((target("avx512f"))) static void checkAdd(void) {
  double sums[8];
  _mm512_storeu_pd(sums, _mm512_add_pd(_mm512_loadu_pd(left), _mm512_loadu_pd(right)));
  for (int lane = 0; lane < 8; ++lane) {
    expectBits("vaddpd", lane, sums[lane], left[lane] + right[lane]);
  }
}

__attribute__((target("avx512f"))) static void checkCompareMask(void) {
  const __mmask8 less =
      _mm512_cmp_pd_mask(_mm512_loadu_pd(left), _mm512_loadu_pd(right), _CMP_LT_OQ);
  unsigned expected = 0;
  for (int lane = 0; lane < 8; ++lane) {
    expected |= (unsigned)(left[lane] < right[lane]) << lane;
  }
  if ((unsigned)less != expected) {
    printf("vcmppd mask: got %#x, expected %#x\n", (unsigned)less, expected);
    ++failures;
  }
}

// Masked gather: lanes off the mask keep the fallback and must not be read,
// so their indices point far outside the table (a read there would fault).
__attribute__((target("avx512f"))) static void checkMaskedGather(void) {
  static double table[16];
  for (int i = 0; i < 16; ++i) {
    table[i] = 1.0 / (i + 3);
  }
  const int far = 1 << 28;
  const int32_t indices[8] = {15, far, 7, 0, far, 2, 11, far};
  const __mmask8 mask = 0x6d;  // lanes 0, 2, 3, 5, 6
  const double fallback = -2.5;
  double gathered[8];
  _mm512_storeu_pd(
      gathered, _mm512_mask_i32gather_pd(_mm512_set1_pd(fallback), mask,
                                         _mm256_loadu_si256((const __m256i *)indices), table, 8));
  for (int lane = 0; lane < 8; ++lane) {
    const int on = (mask >> lane) & 1;
    expectBits("vgatherdpd", lane, gathered[lane], on ? table[indices[lane]] : fallback);
  }
}

int main(void) {
  if (!hasAvx512f()) {
    printf("no AVX-512: this processor or system does not run AVX-512F code\n");
    return exitNoAvx512;
  }
  checkAdd();
  checkCompareMask();
  checkMaskedGather();
  if (failures != 0) {
    printf("AVX-512F: %d wrong results\n", failures);
    return exitWrong;
  }
  printf("AVX-512F: vaddpd, vcmppd into a mask, masked vgatherdpd: all results right\n");
  return 0;
}
