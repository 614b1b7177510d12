// Executes about N million instructions (N the first argument, default 100)
// and nothing else, to time the emulation: run-avx512.sh with N = 0 gives the
// boot alone, and the difference to a larger N the rate.
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  const long millions = argc > 1 ? atol(argv[1]) : 100;
  // Four instructions an iteration: two additions, the count and the branch.
  unsigned long iterations = (unsigned long)millions * 250000, a = 0, b = 1;
  if (iterations > 0) {
    __asm__ volatile(
        "1:\n\t"
        "add %1, %0\n\t"
        "add %0, %1\n\t"
        "dec %2\n\t"
        "jnz 1b"
        : "+r"(a), "+r"(b), "+r"(iterations));
  }
  printf("%ld million instructions done (%lu)\n", millions, a);
  return 0;
}
