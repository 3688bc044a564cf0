// LineFile::Split over any bytes, and Join as its inverse: lines joined and split again are
// the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text/LineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList lines = tw::LineFile::Split(bytes);
  qsizetype chars = 0;
  for (const QString& line : lines) {
    if (line.contains(u'\r') || line.contains(u'\n')) {
      std::abort();  // a split line never holds a break
    }
    chars += line.size();
  }
  if (chars > qsizetype(size) || lines.size() > qsizetype(size)) {
    std::abort();
  }

  // Bytes 0x98 have no character: they come back as "?" once joined.
  QStringList expected = lines;
  for (QString& line : expected) {
    line.replace(QChar(0xFFFD), u'?');
  }
  const QByteArray joined = tw::LineFile::Join(lines);
  if (tw::LineFile::Split(joined) != expected || tw::LineFile::Join(expected) != joined) {
    std::abort();
  }
  return 0;
}
