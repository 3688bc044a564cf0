// The reader of list files (playlist.txt, playlists saved elsewhere, plain path lists): bytes
// split into lines at CR, LF or CR LF, each line read as a path with or without a rating.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "platform/text/LineFile.h"
#include "playlist/ListLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = tw::LineFile::Split(bytes);
  for (const QString& line : lines) {
    if (line.contains(u'\r') || line.contains(u'\n')) {
      std::abort();  // a line break inside a line
    }
    const tw::ListLine parsed = tw::ListLine::Parse(line);
    if (parsed.rating) {
      // The line is exactly path, "|", rating: the rating follows the last bar.
      if (tw::ListLine::Format(parsed.path, *parsed.rating) != line ||
          parsed.rating->contains(u'|') || parsed.rating->isEmpty()) {
        std::abort();
      }
    } else if (parsed.path != line) {
      std::abort();
    }
  }
  return 0;
}
