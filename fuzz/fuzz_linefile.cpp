// LineFile::Split over any bytes, and Join and JoinList as its inverse: lines joined and split
// again are the same lines.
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

  // Windows-1251 lines come back byte for byte, 0x98 included.
  const QByteArray joined = tw::LineFile::Join(lines);
  if (tw::LineFile::Split(joined) != lines ||
      tw::LineFile::Join(tw::LineFile::Split(joined)) != joined) {
    std::abort();
  }
  // A list of names read as a list (UTF-8 after the mark) and written again reads the same.
  const QStringList names = tw::LineFile::SplitList(bytes);
  if (tw::LineFile::SplitList(tw::LineFile::JoinList(names)) != names) {
    std::abort();
  }
  return 0;
}
