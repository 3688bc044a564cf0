/*
 * Takes one station through a whole run over a temporary folder to check that loudness
 * normalisation works from end to end. The tone, the settings and the playlist go to disk before
 * the station is built, since it finds them there when it starts. While it runs, the test looks at
 * the stream's table and waits for the background measure; once the station is gone, it reads the
 * cache file left behind.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "loudness/Normalisation.h"
#include "platform/audio/LoudnessTable.h"
#include "platform/text/LineFile.h"
#include "station/Station.h"
#include "support/EngineTestSupport.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The station's own wiring: the stored switch reaches the engine, the loaded playlist is
// measured in the background, and the measures are in loudness.dat after the exit.
TEST(StationLoudness, TheStoredSwitchAndThePlaylistReachTheEngineAndTheCache) {
  QTemporaryDir dir;
  const QString tone = test::MakeTone(dir.path(), u"tone.wav"_s, 1000, 1.0);
  ASSERT_TRUE(LineFile::Write(dir.path() + u"/options.ini"_s,
                              {u"[General]"_s, u"LoadPLOnStart=1"_s, u"[Sound]"_s, u"Normalize=1"_s,
                               u"TargetLufs=-18"_s})
                  .ok());
  ASSERT_TRUE(LineFile::Write(dir.path() + u"/playlist.txt"_s, {tone}).ok());
  test::RecordingPrompt prompt;
  StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + u"/keys"_s;
  {
    Station station(options, prompt);
    station.Start();
    LoudnessTable& table = station.Radio().Stream().Loudness();
    EXPECT_EQ(table.Target(), -18.0);
    // The measure arrives from the background, so it is polled while the station still runs,
    // before the exit the cache is read after.
    EXPECT_TRUE(test::WaitUntil([&] { return station.Loudness().Known(tone).has_value(); }, 20000));
    station.Close();
    station.Destroy();
  }
  const QStringList cache = LineFile::Read(dir.path() + u"/loudness.dat"_s).value_or(QStringList());
  ASSERT_EQ(cache.size(), 1);
  EXPECT_TRUE(cache[0].endsWith(u'\t' + tone));
}

}  // namespace
}  // namespace tw
