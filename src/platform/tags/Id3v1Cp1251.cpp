#include "platform/tags/Id3v1Cp1251.h"

#include <taglib/id3v1tag.h>
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

#include <QString>
#include <mutex>

#include "platform/text/Cp1251.h"

namespace tw {
namespace {

class Cp1251Handler : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    // Fields are padded with zeros; the text ends at the first one.
    qsizetype size = 0;
    while (size < static_cast<qsizetype>(data.size()) && data[static_cast<unsigned>(size)] != 0) {
      ++size;
    }
    const QByteArray utf8 = Cp1251::Decode(QByteArrayView(data.data(), size)).toUtf8();
    return TagLib::String(utf8.constData(), TagLib::String::UTF8).stripWhiteSpace();
  }

  TagLib::ByteVector render(const TagLib::String& s) const override {
    const std::string utf8 = s.to8Bit(true);
    const QByteArray bytes =
        Cp1251::Encode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size()));
  }
};

}  // namespace

void Id3v1Cp1251::Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // TagLib keeps the pointer for the life of the process.
    static const Cp1251Handler handler;
    TagLib::ID3v1::Tag::setStringHandler(&handler);
  });
}

}  // namespace tw
