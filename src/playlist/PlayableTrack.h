#pragma once

#include <QString>

namespace tw {

// Whether a path names a track the playlist plays: a regular file with the playlist's own
// extension (".mp3", as its file dialog and folder walk take) whose content decodes as MP3.
// A text file renamed, a folder or a device is none. Reads the file's start; any thread.
class PlayableTrack {
 public:
  static bool Is(const QString& path);
};

}  // namespace tw
