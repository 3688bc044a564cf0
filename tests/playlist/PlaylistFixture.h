#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "playlist/Playlist.h"
#include "station/Station.h"
#include "support/TestSupport.h"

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

// A headless station in a folder of its own, with a prompt that records every call.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
  // A generated MP3 in the test's folder.
  QString Mp3(const QString& name, const Mp3Tags& tags = {});
  Playlist& List() { return station->Playlist(); }
  PlaylistTable& Table() { return station->Playlist().Table(); }
  QStringList Paths();
  QStringList Titles();
  QStringList Ratings();
  // The report lines without their time prefix.
  QStringList ReportTexts() const;
  // The table and the player list agree entry for entry.
  void ExpectInStep();

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<Station> station;
};

}  // namespace tw::test
