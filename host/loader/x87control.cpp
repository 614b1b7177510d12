#include "x87control.h"

#include <cstring>

namespace {

X87Precision chosen = x87Unchanged;

#if defined(__i386__) && defined(__GNUC__)
// Control word fields: precision control in bits 8-9 (00 = 24 bits,
// 10 = 53 bits, 11 = 64 bits), rounding control in bits 10-11 (00 = nearest),
// exception masks in bits 0-5.
constexpr unsigned short precisionField = 0x0300;
constexpr unsigned short roundingField = 0x0c00;
constexpr unsigned short exceptionMasks = 0x003f;

unsigned short readControlWord() {
  unsigned short word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

void writeControlWord(unsigned short word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }
#endif

}  // namespace

bool parseX87Precision(const char *text, X87Precision *precision) {
  if (std::strcmp(text, "53") == 0) {
    *precision = x87Precision53;
    return true;
  }
  if (std::strcmp(text, "64") == 0) {
    *precision = x87Precision64;
    return true;
  }
  return false;
}

void setHostX87Precision(X87Precision precision) { chosen = precision; }

void applyHostX87Precision() {
#if defined(__i386__) && defined(__GNUC__)
  if (chosen == x87Unchanged) {
    return;
  }
  unsigned short word = readControlWord();
  word &= static_cast<unsigned short>(~(precisionField | roundingField));
  word |= exceptionMasks;
  word |= chosen == x87Precision53 ? 0x0200 : 0x0300;
  writeControlWord(word);
#endif
}

int currentX87PrecisionBits() {
#if defined(__i386__) && defined(__GNUC__)
  switch (readControlWord() & precisionField) {
    case 0x0000:
      return 24;
    case 0x0200:
      return 53;
    case 0x0300:
      return 64;
    default:
      return 0;
  }
#else
  return 0;
#endif
}
