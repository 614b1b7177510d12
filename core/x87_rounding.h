// Where the x87 unit (32-bit x86 without SSE math) needs a word from the
// kernels to give the rule's bits at the release optimisation level. On every
// other target both macros are the plain C++ they stand for.
//
// EDGEKIT_ROUND_TO_DOUBLE(v), written right after an assignment the rule
// rounds, makes v a double there and for every later use. An optimised build
// keeps named doubles in the unit's 80-bit registers, unrounded; here the
// macro is an empty asm statement with v as an in/out memory operand. Before
// it the compiler must put v's value into v's own 8 bytes, a store that
// rounds to double; after it v may have changed, so every later use reloads
// those 8 bytes. That is all it pins: the operations within one expression
// stay in the registers and are rounded once, when stored, and with no
// volatile and no memory clobber the rest stays free to be optimised. An
// input-only operand would not do: the compiler may hand the asm a rounded
// copy and go on using the unrounded register.
//
// EDGEKIT_WHOLE_TO_INT32(k) converts a whole-number double in the int32
// range, and EDGEKIT_FLOOR(x) is std::floor. Truncating a conversion and
// rounding down a floor each take a control-word load before and after on
// the unit, and those stalled the optimised kernels (docs/performance.md).
// Both work in the host's rounding mode instead: a whole number converts
// exactly in any mode, so one fistp gives the same integer; frndint gives
// floor(x) or the next whole number up, and one comparison tells which.
#ifndef EDGEKIT_CORE_X87_ROUNDING_H
#define EDGEKIT_CORE_X87_ROUNDING_H

#include <cmath>
#include <cstdint>

#if defined(__i386__) && !defined(__SSE2_MATH__)
#define EDGEKIT_ROUND_TO_DOUBLE(v) __asm__("" : "+m"(v))
#define EDGEKIT_WHOLE_TO_INT32(k) edgekit::x87WholeToInt32(k)
#define EDGEKIT_FLOOR(x) edgekit::x87Floor(x)
namespace edgekit {
inline std::int32_t x87WholeToInt32(double whole) {
  std::int32_t result;
  // fistp pops the operand it takes from the top of the stack.
  __asm__("fistpl %0" : "=m"(result) : "t"(whole) : "st");
  return result;
}
// NaN and infinities come back as they are, -0.0 too.
inline double x87Floor(double x) {
  double whole;
  __asm__("frndint" : "=t"(whole) : "0"(x));
  return whole > x ? whole - 1.0 : whole;
}
}  // namespace edgekit
#else
#define EDGEKIT_ROUND_TO_DOUBLE(v) static_cast<void>(0)
#define EDGEKIT_WHOLE_TO_INT32(k) static_cast<std::int32_t>(k)
#define EDGEKIT_FLOOR(x) std::floor(x)
#endif

#endif
