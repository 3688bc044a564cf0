#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/audio/PlaylistSource.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// The three WAV tones: 1.0 s, 1.5 s and 0.5 s at 44100 Hz stereo.
class PlaylistSourceTest : public ::testing::Test {
 protected:
  PlaylistSourceTest()
      : list_({test::SharedTones().a440, test::SharedTones().b660, test::SharedTones().c880}),
        source_(list_) {
    source_.SetItemChanged([this](int i) { items_.push_back(i); });
  }

  // Reads to the end in blocks of 100 ms; returns the frames read.
  long long Drain(int maxBlocks = 1000) {
    std::vector<float> buf(4410 * 2);
    long long frames = 0;
    for (int b = 0; b < maxBlocks; ++b) {
      const int n = source_.Read(buf.data(), 4410);
      EXPECT_GE(n, 0);
      if (n <= 0) {
        break;
      }
      frames += n;
    }
    return frames;
  }

  LockedPlayerList list_;
  PlaylistSource source_;
  std::vector<int> items_;
};

TEST_F(PlaylistSourceTest, PlaysEveryFileInTurnWithoutAGap) {
  ASSERT_TRUE(source_.Start().ok());
  EXPECT_EQ(source_.Format(), (AudioFormat{44100, 2}));
  // Every block is full until the very end: no file ends a block early.
  std::vector<float> buf(4410 * 2);
  long long frames = 0;
  int shortBlocks = 0;
  while (int n = source_.Read(buf.data(), 4410)) {
    frames += n;
    shortBlocks += n < 4410;
  }
  EXPECT_EQ(frames, 44100LL * 3);  // 1.0 + 1.5 + 0.5 s
  EXPECT_EQ(shortBlocks, 0);
  EXPECT_EQ(items_, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list_.CurrentIndex(), 2);
}

TEST_F(PlaylistSourceTest, StartOnTheLastRowPlaysTheLastRowOnly) {
  list_.SetCurrentIndex(2);
  ASSERT_TRUE(source_.Start().ok());
  EXPECT_EQ(source_.CurrentPath(), test::SharedTones().c880);
  EXPECT_EQ(Drain(), 22050);  // 0.5 s
  EXPECT_EQ(items_, (std::vector<int>{2}));
}

TEST_F(PlaylistSourceTest, SettingTheIndex) {
  // Stopped: only the index changes; above the last row it is ignored.
  source_.SetCurrentIndex(1);
  EXPECT_EQ(list_.CurrentIndex(), 1);
  source_.SetCurrentIndex(3);
  EXPECT_EQ(list_.CurrentIndex(), 1);
  EXPECT_TRUE(items_.empty());

  ASSERT_TRUE(source_.Start().ok());
  EXPECT_EQ(items_, (std::vector<int>{1}));
  Drain(2);
  // Playing: the open file is dropped and the new one opened at once.
  source_.SetCurrentIndex(2);
  EXPECT_EQ(Drain(), 22050);
  EXPECT_EQ(items_, (std::vector<int>{1, 2}));

  // 0 is always taken, even from an empty list.
  LockedPlayerList empty;
  PlaylistSource none(empty);
  empty.SetCurrentIndex(5);
  none.SetCurrentIndex(0);
  EXPECT_EQ(empty.CurrentIndex(), 0);
  EXPECT_FALSE(none.Start().ok());
}

TEST_F(PlaylistSourceTest, LaterTracksOfAnotherFormatAreConverted) {
  list_.SetPaths({test::SharedTones().a440, test::SharedTones().mono22k});
  ASSERT_TRUE(source_.Start().ok());
  EXPECT_NEAR(double(Drain()), 44100.0 * 2, 64);  // 1 s + 1 s, at the stream's rate
  EXPECT_EQ(source_.Format(), (AudioFormat{44100, 2}));
}

// A damaged file plays what can be decoded and the list goes on, as a player would.
TEST_F(PlaylistSourceTest, ADamagedFilePlaysWhatItCanAndTheListGoesOn) {
  QByteArray mp3 = test::ReadBytes(test::SharedTones().tagged);  // 2 s
  ASSERT_GT(mp3.size(), 20000);
  for (qsizetype i = mp3.size() / 3; i < mp3.size() / 3 + 3000; ++i) {
    mp3[i] = char((i * 7919) & 0xFF);  // noise in the middle
  }
  mp3.truncate(mp3.size() * 3 / 4);  // and cut short
  const QString damaged = test::SharedTones().dir + QStringLiteral("/damaged.mp3");
  test::WriteBytes(damaged, mp3);
  list_.SetPaths({damaged, test::SharedTones().c880});
  ASSERT_TRUE(source_.Start().ok());
  const long long frames = Drain();
  EXPECT_EQ(items_, (std::vector<int>{0, 1}));
  EXPECT_GT(frames, 44100 * 1.0 + 22050);
  EXPECT_LT(frames, 44100 * 1.6 + 22050);
}

// Files that cannot be played, each between two good rows: reported, skipped, the list goes
// on; only a list where every row fails ends the source with the last failure.
TEST_F(PlaylistSourceTest, FilesThatCannotPlayAreSkippedUntilEveryRowHasFailed) {
  const auto& t = test::SharedTones();
  const QString dir = t.dir + QStringLiteral("/unplayable");
  QDir().mkpath(dir);
  QByteArray id3Only("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
  QByteArray noise(8000, '\0');
  for (qsizetype i = 0; i < noise.size(); ++i) {
    noise[i] = char((i * 7919 + 13) & 0xFF);
  }
  QByteArray wavNoRate = test::ReadBytes(t.c880);
  ASSERT_GT(wavNoRate.size(), 44);
  for (int i = 24; i < 28; ++i) {
    wavNoRate[i] = 0;  // the header's sample rate
  }
  QByteArray wavNoChannels = test::ReadBytes(t.c880);
  wavNoChannels[22] = 0;
  wavNoChannels[23] = 0;
  const std::pair<const char*, QByteArray> bad[] = {
      {"empty.mp3", QByteArray()},      {"noise.mp3", noise},
      {"id3only.mp3", id3Only},         {"rate0.wav", wavNoRate},
      {"channels0.wav", wavNoChannels}, {"gone.mp3", QByteArray("-")},
  };
  QStringList failed;
  source_.SetTrackFailed([&](const QString& p, const QString&) { failed.append(p); });
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    const QString path = dir + u'/' + QString::fromLatin1(name);
    test::WriteBytes(path, bytes);
    if (QByteArray(name) == "gone.mp3") {
      QFile::remove(path);  // deleted after it was listed
    }
    failed.clear();
    items_.clear();
    list_.SetPaths({t.c880, path, t.c880});
    list_.SetCurrentIndex(0);
    ASSERT_TRUE(source_.Start().ok());
    EXPECT_EQ(Drain(), 22050 * 2);  // both good rows, nothing of the bad one
    EXPECT_EQ(items_.front(), 0);
    EXPECT_EQ(items_.back(), 2);
    EXPECT_EQ(failed, QStringList{path});
    source_.Stop();

    // A start on the bad row goes on with the next.
    failed.clear();
    list_.SetCurrentIndex(1);
    ASSERT_TRUE(source_.Start().ok());
    EXPECT_EQ(Drain(), 22050);
    EXPECT_EQ(failed, QStringList{path});
    source_.Stop();
  }

  // Every row fails in one round: the source fails, naming the last, and does not spin.
  const QString gone = dir + QStringLiteral("/gone.mp3");
  const QString empty = dir + QStringLiteral("/empty.mp3");
  list_.SetPaths({empty, gone});
  list_.SetCurrentIndex(0);
  source_.SetWrap(true);
  EXPECT_FALSE(source_.Start().ok());
  EXPECT_EQ(source_.ErrorPath(), gone);
}

TEST_F(PlaylistSourceTest, AFailedLastRowWrapsOnlyWhenTheListDoes) {
  const auto& t = test::SharedTones();
  const QString gone = t.dir + QStringLiteral("/gone.mp3");
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    items_.clear();
    list_.SetPaths({t.c880, gone});
    list_.SetCurrentIndex(0);
    source_.SetWrap(wrap);
    ASSERT_TRUE(source_.Start().ok());
    const long long frames = Drain(wrap ? 7 : 1000);  // 0.7 s: row 0, then row 0 again
    if (wrap) {
      EXPECT_GT(frames, 22050);  // row 0 again after the failed last row
      EXPECT_EQ(items_, (std::vector<int>{0, 0}));
    } else {
      EXPECT_EQ(frames, 22050);
      EXPECT_EQ(items_, (std::vector<int>{0}));
    }
    source_.Stop();
  }
}

// The owner answers each item change from another thread, late on a busy machine: the row it
// chose plays, after silence if the file on air ended first, whether the file ran out or was
// skipped; a choice that never comes leaves the list to go on after the wait.
TEST_F(PlaylistSourceTest, TheRowFollowingWaitsForTheOwnersChoice) {
  std::vector<float> buf(4410 * 2);
  auto silent = [&](int n) {
    return std::all_of(buf.begin(), buf.begin() + 2 * n, [](float v) { return v == 0.0f; });
  };
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    items_.clear();
    list_.SetCurrentIndex(0);
    source_.SetChoiceAwaited(true);
    ASSERT_TRUE(source_.Start().ok());
    if (skip) {
      source_.Skip();
    }
    // Row 0 is 1.0 s: ten blocks of it, then full blocks of silence.
    for (int b = 0; b < 15; ++b) {
      ASSERT_EQ(source_.Read(buf.data(), 4410), 4410);
      if (b >= 10) {
        EXPECT_TRUE(silent(4410)) << b;
      }
    }
    EXPECT_EQ(items_, (std::vector<int>{0}));
    source_.SetNextAfterCurrent(2);
    ASSERT_EQ(source_.Read(buf.data(), 4410), 4410);
    EXPECT_EQ(items_, (std::vector<int>{0, 2}));
    EXPECT_FALSE(silent(4410));
    source_.Stop();
  }

  // Unanswered: kChoiceWaitSeconds of silence after row 0, then row 1 as without a choice.
  items_.clear();
  list_.SetCurrentIndex(0);
  ASSERT_TRUE(source_.Start().ok());
  const int blocks = 10 + PlaylistSource::kChoiceWaitSeconds * 10;
  for (int b = 0; b < blocks; ++b) {
    ASSERT_EQ(source_.Read(buf.data(), 4410), 4410);
  }
  EXPECT_TRUE(silent(4410));
  EXPECT_EQ(items_, (std::vector<int>{0}));
  ASSERT_EQ(source_.Read(buf.data(), 4410), 4410);
  EXPECT_EQ(items_, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace tw
