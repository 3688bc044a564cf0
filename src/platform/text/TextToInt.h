#pragma once

#include <QChar>
#include <QStringView>

namespace tw {

// The lenient number reader for what the operator types and what messages carry: leading
// blanks skipped, an optional sign, then decimal digits (or hexadecimal digits after "$", "x"
// or "0x") up to the first other character. No digits give 0. It never fails; a value beyond
// the range of int is held at the nearest bound.
int TextToInt(QStringView text);

// The value of one hexadecimal digit ("0".."9", "a".."f", "A".."F"), or -1 for any other
// character; shared by the number readers.
int HexDigitValue(QChar c);

}  // namespace tw
