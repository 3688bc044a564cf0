#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "loudness/LoudnessCache.h"
#include "loudness/Normalisation.h"
#include "platform/audio/LoudnessTable.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

class NormalisationTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  StationSettings settings;
  LoudnessTable table;

  NormalisationTest() { settings.Sound.Normalize.Set(true); }

  QString Cache() const { return dir.path() + u"/loudness.dat"_s; }
  // A 2 s tone at `db` below ffmpeg's default level (-21.1 LUFS as a stereo 1 kHz sine).
  QString Tone(const QString& name, double db, const QStringList& extra = {}) {
    return test::MakeTone(dir.path(), name, 1000, 2.0, 44100, 2,
                          QStringList{u"-af"_s, u"volume=%1dB"_s.arg(-db)} + extra);
  }
  // Asks for the file and waits until its loudness is known.
  static std::optional<TrackLoudness> Learn(Normalisation& n, const QString& path) {
    n.Want(path, true);
    if (!n.Known(path)) {
      test::WaitUntil([&] { return n.Known(path).has_value(); }, 20000);
    }
    return n.Known(path);
  }
};

TEST_F(NormalisationTest, TheSettingsSetTheTarget) {
  settings.Sound.Normalize.Set(false);
  Normalisation n(settings.Sound, table, Cache());
  EXPECT_FALSE(table.Target());
  settings.Sound.Normalize.Set(true);
  EXPECT_EQ(table.Target(), -16.0);
  settings.Sound.TargetLufs.Set(-23);
  EXPECT_EQ(table.Target(), -23.0);
  settings.Sound.Normalize.Set(false);
  EXPECT_FALSE(table.Target());
}

TEST_F(NormalisationTest, AReplayGainTagIsTakenAndTheFileIsNotMeasured) {
  struct Case {
    QString name;
    QStringList tags;
    double lufs;
  };
  // The tone itself is about -21 LUFS: a value of the tags' own shows they were read.
  const Case cases[] = {
      {u"track.mp3"_s,
       {u"-metadata"_s, u"REPLAYGAIN_TRACK_GAIN=-4.50 dB"_s, u"-metadata"_s,
        u"REPLAYGAIN_ALBUM_GAIN=+9.00 dB"_s},
       -13.5},
      {u"album.flac"_s, {u"-metadata"_s, u"REPLAYGAIN_ALBUM_GAIN=+3.00 dB"_s}, -21.0},
  };
  Normalisation n(settings.Sound, table, Cache());
  for (const Case& c : cases) {
    const auto known = Learn(n, Tone(c.name, 0, c.tags));
    ASSERT_TRUE(known) << c.name.toStdString();
    EXPECT_DOUBLE_EQ(known->lufs, c.lufs) << c.name.toStdString();
  }
  EXPECT_EQ(n.Tagged(), 2);
  EXPECT_EQ(n.Scanned(), 0);
}

TEST_F(NormalisationTest, TheCacheServesAfterARestartUntilTheFileChanges) {
  const QString file = Tone(u"a.wav"_s, 0);
  {
    Normalisation first(settings.Sound, table, Cache());
    first.Load();
    const auto known = Learn(first, file);
    ASSERT_TRUE(known);
    EXPECT_NEAR(known->lufs, -21.1, 0.5);
    EXPECT_EQ(first.Scanned(), 1);
    first.Save();
  }
  LoudnessTable fresh;
  Normalisation second(settings.Sound, fresh, Cache());
  second.Load();
  second.Want(file);
  ASSERT_TRUE(second.Known(file));  // at once, from the cache
  EXPECT_NEAR(second.Known(file)->lufs, -21.1, 0.5);
  EXPECT_EQ(second.Scanned(), 0);

  // The same name, 10 dB quieter: measured again when it comes on air.
  ASSERT_TRUE(QFile::remove(file));
  Tone(u"a.wav"_s, 10, {u"-t"_s, u"2.5"_s});
  second.Want(file, true);
  EXPECT_FALSE(second.Known(file));  // the old measure is not this file's
  ASSERT_TRUE(test::WaitUntil([&] { return second.Known(file).has_value(); }, 20000));
  EXPECT_NEAR(second.Known(file)->lufs, -31.1, 0.5);
  EXPECT_EQ(second.Scanned(), 1);
}

TEST_F(NormalisationTest, TheInformationLineTellsLoudnessAndGain) {
  Normalisation n(settings.Sound, table, Cache());
  table.Put(u"/a.mp3"_s, {-21.34, -4.2});
  struct Case {
    QString path;
    bool on;
    double gain;
    QString text;
  };
  const Case cases[] = {
      {u"/a.mp3"_s, true, 5.34, u"-21.3 LUFS, пик -4.2 dBTP; усиление +5.3 дБ"_s},
      {u"/a.mp3"_s, true, -2, u"-21.3 LUFS, пик -4.2 dBTP; усиление -2.0 дБ"_s},
      {u"/b.mp3"_s, true, 0, u"не измерена; усиление 0.0 дБ"_s},
      {u"/a.mp3"_s, false, 0, u"-21.3 LUFS, пик -4.2 dBTP; выравнивание выключено"_s},
      {QString(), true, 0, u"нет трека в эфире"_s},
  };
  for (const Case& c : cases) {
    settings.Sound.Normalize.Set(c.on);
    EXPECT_EQ(n.Describe(c.path, c.gain), c.text);
  }
}

TEST(LoudnessCache, ReadsOnlyWholePlausibleLinesAndStaysBounded) {
  QTemporaryDir dir;
  const QString path = dir.path() + u"/loudness.dat"_s;
  test::WriteBytes(path,
                   "100\t5\t-14.00\t-1.00\t/music/a\tb.mp3\n"  // a tab in the name
                   "100\t5\t-14.00\t-1.00\n"                   // no path
                   "x\t5\t-14.00\t-1.00\t/music/c.mp3\n"       // not a number
                   "100\t5\tnan\t-1.00\t/music/d.mp3\n"        // not a loudness
                   "-1\t5\t-14.00\t-1.00\t/music/e.mp3\n"      // no size
                   "\n\t\t\t\t\n"
                   "300\t7\t-10.00\t-2.00\t/music/g.mp3\r\n"  // an editor's CR LF
                   "200\t6\t-9.50\t0.30\t/music/f.mp3");      // the last line without its end
  LoudnessCache cache(path);
  ASSERT_TRUE(cache.Load());
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.Find(u"/music/g.mp3"_s, {300, 7}), (TrackLoudness{-10, -2}));
  EXPECT_EQ(cache.Find(u"/music/a\tb.mp3"_s, {100, 5}), (TrackLoudness{-14, -1}));
  EXPECT_EQ(cache.Find(u"/music/f.mp3"_s, {200, 6}), (TrackLoudness{-9.5, 0.3}));
  EXPECT_FALSE(cache.Find(u"/music/f.mp3"_s, {200, 7}));  // another modification time

  // Past the bound the files least recently asked for go.
  for (int i = 0; i < LoudnessCache::kMaxEntries; ++i) {
    cache.Put(u"/many/%1.mp3"_s.arg(i), {1, 1}, {-20, -3});
  }
  EXPECT_LE(cache.Count(), LoudnessCache::kMaxEntries);
  EXPECT_FALSE(cache.Find(u"/music/a\tb.mp3"_s, {100, 5}));
  EXPECT_TRUE(cache.Find(u"/many/%1.mp3"_s.arg(LoudnessCache::kMaxEntries - 1), {1, 1}));
  ASSERT_TRUE(cache.Save().ok());
  LoudnessCache again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Count(), cache.Count());
}

}  // namespace
}  // namespace tw
