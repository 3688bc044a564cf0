#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <vector>

#include "broadcast/Broadcast.h"
#include "broadcast/Microphone.h"
#include "platform/audio/FileCapture.h"
#include "playlist/PlaylistTable.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A broadcast on a fake stream output, with every event it delivers recorded in order.
class BroadcastTest : public ::testing::Test {
 protected:
  BroadcastTest() : broadcast_(list_, output_) {
    broadcast_.Settings().port = 1620;
    broadcast_.Settings().maxClients = 7;
    broadcast_.Settings().bitrate = 128;
    broadcast_.SetRealTime(false);
    QObject::connect(&broadcast_, &Broadcast::PlayItemChanged,
                     [this](int i) { events_ << u"item %1"_s.arg(i); });
    QObject::connect(&broadcast_, &Broadcast::ThreadError,
                     [this](const QString& m) { events_ << u"error "_s + m; });
    QObject::connect(&broadcast_, &Broadcast::Done, [this] { events_ << u"done"_s; });
    QObject::connect(&broadcast_, &Broadcast::Progress, [this] { ++progress_; });
    QObject::connect(&broadcast_, &Broadcast::PlaylistLevel,
                     [this](int level) { musicLevels_.push_back(level); });
    QObject::connect(&broadcast_, &Broadcast::MicrophoneLevel,
                     [this](int level) { micLevels_.push_back(level); });
  }

  bool WaitDone(int ms = 30000) {
    return test::WaitUntil([this] { return events_.contains(u"done"_s); }, ms);
  }

  // The stream the run wrote, decoded by ffmpeg as mono at 44100 Hz.
  std::vector<float> Heard(const QString& name) {
    const QString path = test::SharedTones().dir + u'/' + name;
    test::WriteBytes(path, output_.sink.File());
    return test::DecodeWithFfmpeg(path, 44100);
  }

  LockedPlayerList list_;
  test::FakeStreamOutput output_;
  Broadcast broadcast_;
  QStringList events_;
  int progress_ = 0;
  std::vector<int> musicLevels_, micLevels_;
};

TEST_F(BroadcastTest, PlaysTheListAsOneStreamThatCarriesEachTone) {
  const auto& t = test::SharedTones();
  broadcast_.SetMetering(true);
  // 2 s of MP3, 1.5 s of WAV, then 1 s at 22050 Hz mono.
  list_.SetPaths({t.tagged, t.b660, t.mono22k});
  broadcast_.Settings().attributes.artist = u"Станция"_s;
  ASSERT_TRUE(broadcast_.Run().ok());
  EXPECT_EQ(broadcast_.CurrentStatus(), Broadcast::Status::Playing);
  EXPECT_EQ(broadcast_.Run().error(), u"Component is Busy"_s);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(events_, (QStringList{u"item 0"_s, u"item 1"_s, u"item 2"_s, u"done"_s}));
  EXPECT_EQ(broadcast_.CurrentStatus(), Broadcast::Status::Idle);
  EXPECT_EQ(output_.startedPort, 1620);
  EXPECT_EQ(output_.startedMaxClients, 7);
  EXPECT_EQ(output_.stops, 1);
  EXPECT_GE(progress_, 1);
  // One level report per 100 ms of audio: 4.5 s (and the MP3's encoder delay).
  EXPECT_NEAR(double(musicLevels_.size()), 45, 1.5);
  EXPECT_EQ(micLevels_.size(), musicLevels_.size());

  const std::vector<float> heard = Heard(u"list.asf"_s);
  EXPECT_NEAR(double(heard.size()) / 44100, 4.5, 0.3);
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, 0.3, 1.7), 440, 4.4);
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, 2.3, 3.3), 660, 6.6);
  // Resampled to the stream's rate, the 22050 Hz track keeps its pitch.
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, 3.7, 4.3), 660, 6.6);
  const QString path = test::SharedTones().dir + u"/list.asf"_s;
  const QJsonObject probe = test::Probe(path);
  EXPECT_EQ(probe[u"streams"_s].toArray().at(0).toObject()[u"codec_name"_s].toString(), u"wmav2"_s);
  const QJsonObject tags = probe[u"format"_s].toObject()[u"tags"_s].toObject();
  EXPECT_EQ(tags[u"artist"_s].toString(), u"Станция"_s);
  EXPECT_EQ(tags[u"WM/Year"_s].toString(), u"0.7"_s);
}

TEST_F(BroadcastTest, MicrophoneIsMixedByItsVolume) {
  const auto& t = test::SharedTones();
  list_.SetPaths({t.silence});
  broadcast_.SetMetering(true);
  broadcast_.SetCaptureFactory(
      [&](const BroadcastSettings&) { return std::make_unique<FileCapture>(t.mic1000); });
  double rms[2] = {};
  const int volumes[2] = {65535, 0};
  for (int i = 0; i < 2; ++i) {
    events_.clear();
    broadcast_.SetMicrophoneVolume(volumes[i]);
    ASSERT_TRUE(broadcast_.Run().ok());
    ASSERT_TRUE(WaitDone());
    const std::vector<float> heard = Heard(u"mic%1.asf"_s.arg(i));
    rms[i] = test::Rms(heard, 44100, 0.3, 1.7);
    if (volumes[i] > 0) {
      EXPECT_NEAR(test::ToneFrequency(heard, 44100, 0.3, 1.7), 1000, 10);
    }
  }
  // Full volume: the microphone's own level, halved by the mixer.
  const double source = test::Rms(test::DecodeWithFfmpeg(t.mic1000, 44100), 44100, 0.3, 1.7);
  EXPECT_NEAR(rms[0] / source, 0.5, 0.05);
  EXPECT_LT(rms[1], 0.002);
  // The microphone branch's meter sees the capture whatever the volume.
  EXPECT_GT(*std::max_element(micLevels_.begin(), micLevels_.end()), 50);
}

// The levels are worked out only while a view of them is on the screen: none for a station
// nobody watches, and none once the last view has gone.
TEST_F(BroadcastTest, LevelsComeOnlyWhileAViewShowsThem) {
  Microphone sound(broadcast_);
  list_.SetPaths({test::SharedTones().a440});
  const auto play = [&] {
    events_.clear();
    musicLevels_.clear();
    micLevels_.clear();
    ASSERT_TRUE(broadcast_.Run().ok());
    ASSERT_TRUE(WaitDone());
  };
  play();
  EXPECT_TRUE(musicLevels_.empty());
  EXPECT_TRUE(micLevels_.empty());

  sound.ShowLevels(true);
  sound.ShowLevels(true);
  sound.ShowLevels(false);  // one of the two views is still there
  int highest = 0;
  sound.MusicLevel.Observe([&](int level) { highest = std::max(highest, level); });
  play();
  EXPECT_NEAR(double(musicLevels_.size()), 10, 1.5);
  EXPECT_EQ(micLevels_.size(), musicLevels_.size());
  EXPECT_GT(highest, 50);

  sound.ShowLevels(false);
  play();
  EXPECT_TRUE(musicLevels_.empty());
  EXPECT_EQ(sound.MusicLevel.Get(), 0);
}

TEST_F(BroadcastTest, MusicVolumeScalesTheTrack) {
  list_.SetPaths({test::SharedTones().a440});
  broadcast_.SetMusicVolume(65535 / 2);
  ASSERT_TRUE(broadcast_.Run().ok());
  ASSERT_TRUE(WaitDone());
  const double rms = test::Rms(Heard(u"half.asf"_s), 44100, 0.2, 0.8);
  const double source =
      test::Rms(test::DecodeWithFfmpeg(test::SharedTones().a440, 44100), 44100, 0.2, 0.8);
  // Half volume, then the mixer's halving.
  EXPECT_NEAR(rms / source, 0.25, 0.03);
}

TEST_F(BroadcastTest, FailuresReportTheirTextThenDone) {
  const auto& t = test::SharedTones();
  struct Case {
    const char* what;
    QStringList paths;
    bool portTaken;
    bool lossless;
    QString expected;
    int events;  // the item (when the file opened), the error, done
    int port = 1620;
  };
  const Case cases[] = {
      {"port taken", {t.a440}, true, false, u"error Cannot create file"_s, 2},
      {"port out of range", {t.a440}, false, false, u"error Cannot create file"_s, 2, 70000},
      {"no lossless format", {t.a440}, false, true, u"error Failed to init codec"_s, 3},
      {"no six-channel format", {t.six}, false, false, u"error Failed to init codec"_s, 3},
      {"first file unreadable", {t.dir + u"/gone.mp3"_s}, false, false, u"error Cannot open"_s, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    list_.SetPaths(c.paths);
    list_.SetCurrentIndex(0);
    output_.failStart = c.portTaken;
    broadcast_.Settings().lossless = c.lossless;
    broadcast_.Settings().port = c.port;
    ASSERT_TRUE(broadcast_.Run().ok());
    ASSERT_TRUE(WaitDone());
    ASSERT_EQ(events_.size(), c.events) << events_.join(u", "_s).toStdString();
    EXPECT_TRUE(events_.at(events_.size() - 2).startsWith(c.expected));
    EXPECT_EQ(events_.last(), u"done"_s);
    EXPECT_EQ(broadcast_.CurrentStatus(), Broadcast::Status::Idle);
  }
  output_.failStart = false;
  broadcast_.Settings().lossless = false;
  broadcast_.Settings().port = 1620;

  // The server failing while the stream runs ends the run the same way.
  events_.clear();
  list_.SetPaths({t.a440});
  broadcast_.SetRealTime(true);
  ASSERT_TRUE(broadcast_.Run().ok());
  ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"item 0"_s); }));
  emit output_.Failed(u"Windows Media output error."_s);
  ASSERT_TRUE(WaitDone(5000));
  EXPECT_EQ(events_, (QStringList{u"item 0"_s, u"error Windows Media output error."_s, u"done"_s}));
}

TEST_F(BroadcastTest, RealTimeStopAndListeners) {
  list_.SetPaths({test::SharedTones().a440, test::SharedTones().a440});  // 2 s
  broadcast_.SetRealTime(true);
  QStringList listeners;
  QObject::connect(&broadcast_, &Broadcast::ListenerConnected,
                   [&](const QString& a) { listeners << u"+"_s + a; });
  QObject::connect(&broadcast_, &Broadcast::ListenerDisconnected,
                   [&](const QString& a) { listeners << u"-"_s + a; });
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(broadcast_.Run().ok());
  output_.Connect(u"10.0.0.7"_s);
  EXPECT_EQ(broadcast_.ListenerCount(), 1);
  EXPECT_EQ(broadcast_.ListenerAddress(0), u"10.0.0.7"_s);
  output_.Disconnect(u"10.0.0.7"_s);
  // Live: the packets reach the sink while the stream plays, not in a burst at its end.
  auto session = [this] {
    const auto s = output_.sink.Sessions();
    return s.empty() ? test::CapturingSink::Session{} : s.back();
  };
  ASSERT_TRUE(test::WaitUntil([&] { return session().packets.size() >= 3; }));
  EXPECT_FALSE(session().ended);
  ASSERT_TRUE(WaitDone(10000));
  // Paced as a radio: never faster than the audio lasts (bound kept generous).
  EXPECT_GE(clock.elapsed(), 1500);
  EXPECT_EQ(listeners, (QStringList{u"+10.0.0.7"_s, u"-10.0.0.7"_s}));

  // Stop returns at once; Done follows.
  events_.clear();
  const QString& a440 = test::SharedTones().a440;
  list_.SetPaths({a440, a440, a440, a440});  // 4 s
  list_.SetCurrentIndex(0);
  clock.restart();
  ASSERT_TRUE(broadcast_.Run().ok());
  ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"item 0"_s); }));
  broadcast_.Stop();
  EXPECT_LT(clock.elapsed(), 1500);
  ASSERT_TRUE(WaitDone(5000));
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(broadcast_.CurrentStatus(), Broadcast::Status::Idle);
  ASSERT_FALSE(output_.sink.Sessions().empty());
  EXPECT_TRUE(output_.sink.Sessions().back().ended);
  broadcast_.Stop();  // idle: nothing happens
  EXPECT_EQ(events_.count(u"done"_s), 1);
}

TEST_F(BroadcastTest, ChoosingARowWhilePlayingSwitchesAtOnce) {
  const auto& t = test::SharedTones();
  list_.SetPaths({t.b660, t.c880, t.a440});
  broadcast_.SetRealTime(true);
  ASSERT_TRUE(broadcast_.Run().ok());
  ASSERT_TRUE(test::WaitUntil([this] { return events_.contains(u"item 0"_s); }));
  broadcast_.SetCurrentIndex(5);  // above the last row: ignored
  broadcast_.SetCurrentIndex(2);
  ASSERT_TRUE(WaitDone(10000));
  EXPECT_EQ(events_, (QStringList{u"item 0"_s, u"item 2"_s, u"done"_s}));
  EXPECT_EQ(broadcast_.CurrentPath(), t.a440);
  // What was heard: a moment of the first track, then all of the third.
  const std::vector<float> heard = Heard(u"switch.asf"_s);
  EXPECT_LT(double(heard.size()) / 44100, 2.4);  // the whole list would be 3 s
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, double(heard.size()) / 44100 - 0.8,
                                  double(heard.size()) / 44100 - 0.2),
              440, 4.4);
}

// The station's own playlist drives the engine: rows are played in table order from the
// current row.
TEST(BroadcastOnThePlaylist, PlaysTheTableFromItsCurrentRow) {
  const auto& t = test::SharedTones();
  PlaylistTable table;
  for (const QString& path : {t.a440, t.c880, t.b660}) {
    table.Append({u"-"_s, path, u"0"_s, u"-"_s, u"-"_s});
  }
  table.Player().SetCurrentIndex(1);
  AudioPlayList& list = table.Player();
  test::FakeStreamOutput output;
  Broadcast broadcast(list, output);
  broadcast.SetRealTime(false);
  QList<int> items;
  bool done = false;
  QObject::connect(&broadcast, &Broadcast::PlayItemChanged, [&](int i) { items << i; });
  QObject::connect(&broadcast, &Broadcast::Done, [&] { done = true; });
  ASSERT_TRUE(broadcast.Run().ok());
  ASSERT_TRUE(test::WaitUntil([&] { return done; }, 30000));
  EXPECT_EQ(items, (QList<int>{1, 2}));
  EXPECT_EQ(table.Player().CurrentIndex(), 2);
  EXPECT_EQ(broadcast.CurrentPath(), t.b660);
}

}  // namespace
}  // namespace tw
