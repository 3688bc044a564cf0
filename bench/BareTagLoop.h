#pragma once

// The peer of the benchmarks that read tags: the ID3v2 lead artist and title (and album and
// year) of each file, straight on TagLib, as a bare loop would do it. Adds to checksum so the
// reads cannot be optimised away.
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QFile>
#include <QStringList>

namespace tw::bench {

inline void ReadTagsBare(const QStringList& paths, int& checksum) {
  for (const QString& path : paths) {
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.hasID3v2Tag()) {
      continue;
    }
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    const TagLib::ID3v2::FrameList artist = tag->frameList("TPE1");
    if (!artist.isEmpty()) {
      checksum += static_cast<int>(artist.front()->toString().size());
    }
    checksum += static_cast<int>(tag->title().size() + tag->album().size() + tag->year());
  }
}

}  // namespace tw::bench
