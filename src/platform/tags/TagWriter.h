#pragma once

#include <QString>
#include <optional>

#include "platform/Result.h"

namespace tw {

// Writes the text tags the tag panel edits, on TagLib. Main thread; the caller makes sure no
// player of the station has the file open.
class TagWriter {
 public:
  struct Fields {
    QString title;  // an empty text removes the tag's field
    QString artist;
    QString album;
    QString genre;
    std::optional<int> year;  // nullopt: the year in the file stays
  };

  // The types the writer handles: ".mp3" (its ID3v2 tag, the version it has, 2.4 when new),
  // ".flac", ".ogg", ".m4a" and ".wv" (their own tags). Not ".wma".
  static bool Handles(const QString& path);
  // Writes the fields; the track number and every other field stay. Fails with the reason
  // when the file cannot be opened or rewritten; a type it does not handle is a failure too,
  // so callers ask Handles first.
  static Result Write(const QString& path, const Fields& fields);

  // Copies the ID3v2 tag of an MP3 file into its ID3v1 tag, replacing it: title, artist,
  // album and comment cut to the 30 characters ID3v1 holds (written in Windows-1251), the
  // four-digit year, the genre as its ID3v1 number, the track number (the part before "/").
  static Result CopyToId3v1(const QString& path);

  // Gives the MP3 file `mp3` an ID3v2.4 tag holding the text tags of `source` (any type TagLib
  // reads: ".mp3", ".wav", ".wma", ".ogg", ".flac", ...), in full Unicode. A source without
  // tags, or of a type TagLib does not read, leaves the MP3 as it is. Any thread, one call per
  // pair of files at a time.
  static Result CopyToId3v2(const QString& source, const QString& mp3);
};

}  // namespace tw
