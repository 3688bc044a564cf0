#include "platform/text/Cp1251.h"

#include <iconv.h>

#include <array>
#include <cstdint>

namespace tw {
namespace {

// Both directions as tables, built once through iconv: Windows-1251 maps one byte to one
// BMP character, so a table is exact and far cheaper than an iconv call per string.
struct Tables {
  std::array<char16_t, 256> toUnicode{};
  std::array<uint8_t, 65536> fromUnicode{};  // 0 = no Windows-1251 form (except U+0000)

  Tables() {
    for (int b = 0; b < 128; ++b) {
      toUnicode[b] = char16_t(b);
    }
    for (int b = 128; b < 256; ++b) {
      toUnicode[b] = u'\uFFFD';
    }
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 128; b < 256; ++b) {
        char in = char(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 2) {
          toUnicode[b] = char16_t(out[0] | (out[1] << 8));
        }
      }
      iconv_close(cd);
    }
    // The one byte without a character (0x98) stands for the C1 control of the same number,
    // so text another program stored (a UTF-8 "И" is D0 98) survives a round trip unchanged.
    for (int b = 128; b < 256; ++b) {
      if (toUnicode[b] == u'\uFFFD') {
        toUnicode[b] = char16_t(b);
      }
    }
    for (int b = 1; b < 256; ++b) {
      fromUnicode[toUnicode[b]] = uint8_t(b);
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

QByteArray Cp1251::Encode(QStringView text) {
  const Tables& t = GetTables();
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == 0) {
      out.append('\0');
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character outside the BMP, one "?"
      out.append('?');
      continue;
    }
    const uint8_t b = t.fromUnicode[c];
    out.append(b != 0 ? char(b) : '?');
  }
  return out;
}

bool Cp1251::CanEncode(QStringView text) {
  const Tables& t = GetTables();
  for (const QChar c : text) {
    if (c.unicode() != 0 && t.fromUnicode[c.unicode()] == 0) {
      return false;  // surrogates included: nothing outside the BMP has a form
    }
  }
  return true;
}

QString Cp1251::Decode(QByteArrayView bytes) {
  const Tables& t = GetTables();
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    dst[i] = QChar(t.toUnicode[uint8_t(bytes[i])]);
  }
  return out;
}

}  // namespace tw
