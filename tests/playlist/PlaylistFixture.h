#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "playlist/Playlist.h"
#include "support/Mp3Maker.h"
#include "support/PlaylistParts.h"
#include "support/TestSupport.h"

namespace tw::test {

// A playlist and its collaborators in a folder of their own, with a prompt that records every
// call.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
  // A generated MP3 in the test's folder.
  QString Mp3(const QString& name, const Mp3Tags& tags = {});
  Playlist& List() { return parts->playlist; }
  PlaylistTable& Table() { return parts->playlist.Table(); }
  StationSettings& Settings() { return parts->settings; }
  EventReport& Report() { return parts->report; }
  QStringList Paths();
  QStringList Titles();
  QStringList Ratings();
  // The report lines without their time prefix.
  QStringList ReportTexts() const;
  // The table and the player list agree entry for entry.
  void ExpectInStep();

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<PlaylistParts> parts;
};

}  // namespace tw::test
