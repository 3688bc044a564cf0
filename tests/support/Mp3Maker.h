#pragma once

#include <QString>

namespace tw::test {

// Tags written into a generated MP3.
struct Mp3Tags {
  QString title{};
  QString artist{};
  int id3v2Version = 3;
  QString album{};
  QString year{};
  QString genre{};
  QString track{};
};

// Real MP3 files made at test time: one second of a 440 Hz tone encoded once per test program
// by the ffmpeg command, then copied with the tags each test needs (ffmpeg again, no
// re-encoding).
class Mp3Maker {
 public:
  // Writes an MP3 at path; false (and a test failure) when ffmpeg does not do it in time.
  static bool Make(const QString& path, const Mp3Tags& tags = {});
};

}  // namespace tw::test
