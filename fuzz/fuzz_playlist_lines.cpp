// The reader of list files (playlist.txt, playlists saved elsewhere, plain path lists): bytes
// split into lines at CR, LF or CR LF (Windows-1251, or UTF-8 behind the byte-order mark),
// each line read as a path with or without a rating; the lines written again read the same.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "platform/text/LineFile.h"
#include "playlist/ListLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = tw::LineFile::SplitList(bytes);
  for (const QString& line : lines) {
    if (line.contains(u'\r') || line.contains(u'\n')) {
      std::abort();  // a line break inside a line
    }
    const tw::ListLine parsed = tw::ListLine::Parse(line);
    if (parsed.rating) {
      // The line is exactly path, "|", rating, and the rating holds no bar.
      if (tw::ListLine::Format(parsed.path, *parsed.rating) != line ||
          parsed.rating->contains(u'|') || parsed.rating->isEmpty()) {
        std::abort();
      }
    } else if (parsed.path != line) {
      std::abort();
    }
  }
  if (tw::LineFile::SplitList(tw::LineFile::JoinList(lines)) != lines) {
    std::abort();  // a list written again is read back as it was
  }
  return 0;
}
