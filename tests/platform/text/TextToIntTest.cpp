/*
 * Pins down TextToInt with a table of texts and the int each must give. Leading blanks are
 * skipped, a sign is taken, and digits are read as decimal or, after $, x or 0x in either case, as
 * hexadecimal, up to the first character that does not fit. Text without a number gives 0; a value
 * beyond int stops at INT_MAX or INT_MIN.
 */
#include <gtest/gtest.h>

#include <QString>
#include <climits>

#include "platform//text/TextToInt.h"
#include "support/QtPrinters.h"

namespace tw {
namespace {

struct Case {
  const char16_t* text;
  int expected;
};

TEST(TextToIntTest, ReadsLeadingNumberAndNeverFails) {
  const Case cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"   ", 0},
      {u"-", 0},
      {u"$", 0},
      {u"0x", 0},
      {u"42", 42},
      {u"  -12abc", -12},
      {u"\t7", 7},
      {u"+7", 7},
      {u"12 34", 12},
      {u"1620\r", 1620},
      {u"$1F", 31},
      {u"$ff", 255},
      {u"x10", 16},
      {u"X10", 16},
      {u"0x1A", 26},
      {u"0X1a", 26},
      {u"-0x10", -16},
      {u"-$10", -16},
      {u"0", 0},
      {u"007", 7},
      {u"12x", 12},
      {u"1e3", 1},
      {u"+-5", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"99999999999999999999999999", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-99999999999999999999999999", INT_MIN},
      {u"0xFFFFFFFFFFFF", INT_MAX},
      {u"\u0661\u0662", 0},  // digits of another script are no digits here
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    // The text is printed on failure, since all rows share this one assertion.
    EXPECT_EQ(TextToInt(text), c.expected) << text.toStdString();
  }
}

}  // namespace
}  // namespace tw
