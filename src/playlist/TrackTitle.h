#pragma once

#include <QString>

#include "platform/tags/TagReader.h"

namespace tw {

// How a row's Title is made from a file's ID3v2 frames.
class TrackTitle {
 public:
  // The rule of adding a file (and of re-reading its tags): artist " - " title; "N/A" for the
  // missing one; neither: name(path) when fileNameForMissing, else "N/A - N/A".
  static QString ForAdd(const Id3v2Frames& frames, const QString& path, bool fileNameForMissing);
  // The rule of rebuilding rows in the sort and the random order: artist " - " title when a
  // lead artist is present (the title may be empty), else "N/A - " title. No file name.
  static QString ForRebuild(const Id3v2Frames& frames);

  // The file name without folder and extension: the name cut before the first occurrence of
  // its extension (the text from its last dot), so "a.mp3 b.mp3" gives "a". The whole name
  // when it has no extension.
  static QString name(const QString& path);
};

}  // namespace tw
