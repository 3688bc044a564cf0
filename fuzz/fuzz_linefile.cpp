// LineFile::Split over any bytes, and Join as its inverse: lines joined and split again are
// the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QStringList>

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

  // A list of names is read back the same whatever it holds: Windows-1251 when every line
  // fits it (every byte of it has a character), else UTF-8 with the mark.
  if (tw::LineFile::Split(tw::LineFile::JoinList(lines)) != lines) {
    std::abort();
  }
  return 0;
}
