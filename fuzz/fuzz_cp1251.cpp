// Windows-1251 both ways: every byte decodes to one character, and encoding gives the bytes
// back, all 256 of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QList>

#include "platform/text/Cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = tw::Cp1251::Decode(bytes);
  if (text.size() != qsizetype(size)) {
    std::abort();
  }
  if (tw::Cp1251::Encode(text) != bytes.toByteArray() || !tw::Cp1251::CanEncode(text)) {
    std::abort();
  }

  // The same bytes read as UTF-16 text: any text at all encodes without failing, one byte
  // per character (a surrogate pair being one character).
  QString wide(qsizetype(size / 2), Qt::Uninitialized);
  std::memcpy(wide.data(), data, size / 2 * sizeof(char16_t));  // the input may be unaligned
  const QByteArray encoded = tw::Cp1251::Encode(wide);
  if (encoded.size() > wide.size() || encoded.size() != wide.toUcs4().size()) {
    std::abort();
  }
  return 0;
}
