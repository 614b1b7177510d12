// EDGEKIT_ROUND_TO_DOUBLE(v), written right after an assignment the rule
// rounds, makes v a double there and for every later use.
//
// On the x87 unit (32-bit x86 without SSE math) an optimised build keeps
// named doubles in the unit's 80-bit registers, unrounded. Here the macro is
// an empty asm statement with v as an in/out memory operand: before it the
// compiler must put v's value into v's own 8 bytes of memory, which is a
// store and rounds to double; after it v may have changed, so every later
// use reloads those 8 bytes. That is all it pins: the operations within one
// expression stay in the registers and are rounded once, when stored, and
// without volatile or a memory clobber everything else stays free to be
// optimised. An input-only operand would not do: the compiler may store a
// rounded copy for the asm and go on using the unrounded register.
//
// Everywhere else every double operation is already rounded to double and
// the macro is nothing.
#ifndef EDGEKIT_CORE_X87_ROUNDING_H
#define EDGEKIT_CORE_X87_ROUNDING_H

#if defined(__i386__) && !defined(__SSE2_MATH__)
#define EDGEKIT_ROUND_TO_DOUBLE(v) __asm__("" : "+m"(v))
#else
#define EDGEKIT_ROUND_TO_DOUBLE(v) static_cast<void>(0)
#endif

#endif
