/*
 * Reads a number in one pass: blanks, sign, base prefix, then digits up to the first character the
 * base does not allow. HexDigitValue serves both bases, and the comparison with the base turns "a"
 * to "f" away in decimal.
 */
#include "platform/text/TextToInt.h"

#include <climits>
#include <cstdint>

namespace tw {
int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

int TextToInt(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Accumulate in 64 bits and hold at the bound, so a long run of digits cannot overflow.
  const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
  // For "-0x1F" the digits give 1 * 16 + 15 = 31, and the sign makes it -31.
  int64_t value = 0;
  for (; i < n; ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0 || d >= base) {
      break;
    }
    value = value * base + d;
    // Held after each digit, so value is at most 2147483648 before the next multiplication.
    if (value > limit) {
      value = limit;
    }
  }
  return int(negative ? -value : value);
}

}  // namespace tw
