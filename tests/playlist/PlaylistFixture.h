#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "playlist/Playlist.h"
#include "station/Station.h"
#include "support/Mp3Maker.h"
#include "support/TestSupport.h"

namespace tw::test {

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
