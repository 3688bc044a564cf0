#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform//text/Cp1251.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

TEST(Cp1251Test, RussianTextRoundTrips) {
  const QString name = u"Трелинка Ёё №"_s;
  const QByteArray bytes = Cp1251::Encode(name);
  EXPECT_EQ(bytes, QByteArray("\xD2\xF0\xE5\xEB\xE8\xED\xEA\xE0 \xA8\xB8 \xB9"));
  EXPECT_EQ(Cp1251::Decode(bytes), name);
}

TEST(Cp1251Test, CharactersWithoutAFormBecomeOneQuestionMarkEach) {
  struct Case {
    QString text;
    QByteArray expected;
  };
  const Case cases[] = {
      {u"a\u2713b"_s, "a?b"},                   // check mark
      {u"\u4E2D\u6587"_s, "??"},                // CJK
      {u"x\U0001F600y"_s, "x?y"},               // outside the BMP: one character, one "?"
      {QString(QChar(0xD800)), "?"},            // lone high surrogate
      {QString(QChar(0xDC00)) + u"z"_s, "?z"},  // lone low surrogate
      {u"\uFFFD"_s, "?"},
      {u"\u20AC"_s, "\x88"},  // the euro sign has a form
      {QString(QChar(0)) + u"a"_s, QByteArray("\0a", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251::Encode(c.text), c.expected) << c.text.toStdString();
  }
}

TEST(Cp1251Test, EveryByteDecodesAndEncodesBack) {
  for (int b = 0; b < 256; ++b) {
    const QByteArray one(1, char(b));
    const QString text = Cp1251::Decode(one);
    ASSERT_EQ(text.size(), 1) << b;
    if (b == 0x98) {
      EXPECT_EQ(text, QString(QChar(0x98)));  // the byte without a character stays itself
    }
    EXPECT_NE(text[0].unicode(), 0xFFFD) << "byte " << b << " has no character";
    if (b < 0x80) {
      EXPECT_EQ(text[0].unicode(), b);
    }
    EXPECT_EQ(Cp1251::Encode(text), one) << "byte " << b;
  }
  // A few fixed points of the table, so a wrong converter cannot pass by round-tripping alone.
  EXPECT_EQ(Cp1251::Decode("\xC0\xFF\xA8\xB8\x88\xB9\xA0"), u"АяЁё€№\u00A0"_s);
  // Another program's UTF-8 "Иван" (D0 98 D0 B2 ...) read as Windows-1251 and written back.
  const QByteArray utf8 = QStringLiteral("Иван").toUtf8();
  EXPECT_EQ(Cp1251::Encode(Cp1251::Decode(utf8)), utf8);
}

}  // namespace
}  // namespace tw
