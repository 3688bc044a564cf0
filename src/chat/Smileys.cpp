#include "chat/Smileys.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// Entry 8 differs between the tables; the others are shared.
constexpr const char16_t* kCodes[Smileys::kCount] = {
    u":-)", u":-(", u";-)", u":-D", u":'(", u"O_O", u":-[", u":-P", nullptr, u"]:->",
};
constexpr int kAngel = 8;

}  // namespace

QString Smileys::ImageReference(int index) {
  return u"<img src=\"idx:"_s + QString::number(index) + u"\">"_s;
}

QString Smileys::ReplaceSmileys(const QString& text, Table table) {
  QString result = text;
  for (int i = 0; i < kCount; ++i) {
    // In the station's table ":-)" runs first and takes the tail of "O:-)", so the angel of
    // the operator's lines never shows; that is how the operator's lines have always looked.
    const QString code = i == kAngel ? (table == Table::Chat ? u"*ANGEL*"_s : u"O:-)"_s)
                                     : QString::fromUtf16(kCodes[i]);
    result.replace(code, ImageReference(i));
  }
  return result;
}

}  // namespace tw
