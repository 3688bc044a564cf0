#pragma once

#include <QString>

namespace tw {

// What the station shows of a file about to be heard: its tags, and its length in seconds
// (from the tags, else from the decoder). Reads the file on the calling thread.
struct TrackInfo {
  QString artist;
  QString title;
  QString album;
  QString year;
  QString genre;
  int seconds = 0;

  static TrackInfo Read(const QString& path);
};

}  // namespace tw
