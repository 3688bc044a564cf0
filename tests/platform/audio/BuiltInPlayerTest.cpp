/*
 * Tests the channel swap on raw sample buffers, then the player as a whole, with recording outputs
 * in place of a sound card. A player test sets the output factory, volume or speed, attaches
 * Reports, calls Run and waits for signals, since playback goes on in a thread of its own. What
 * reached the device is read from the shared recording, and what the player said about it from
 * Reports. Files, streams that stay silent and a device that buffers a second ahead cover the
 * normal end, failure, pause and stop.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/ChannelSwap.h"
#include "support/EngineTestSupport.h"
#include "support/RecordingPlayback.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Copies the samples' memory as it lies, in the machine's own byte order: four int16_t values
// become 8 bytes.
template <typename T>
std::vector<uint8_t> Bytes(std::vector<T> samples) {
  std::vector<uint8_t> b(samples.size() * sizeof(T));
  std::memcpy(b.data(), samples.data(), b.size());
  return b;
}

// Only whole frames are exchanged. Three 16-bit samples in stereo are 6 bytes: the first 4 make a
// frame and become 2, 1, while the last 2 bytes stay put.
TEST(ChannelSwap, ExchangesStereoFramesOfSixteenAndThirtyTwoBitsOnly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    int bits;
    int channels;
    std::vector<uint8_t> out;
  };
  const std::vector<Case> cases = {
      {"16-bit", Bytes<int16_t>({1, 2, 3, 4}), 16, 2, Bytes<int16_t>({2, 1, 4, 3})},
      {"32-bit", Bytes<int32_t>({1, 2, 3, 4}), 32, 2, Bytes<int32_t>({2, 1, 4, 3})},
      {"float", Bytes<float>({0.5f, -0.25f}), 32, 2, Bytes<float>({-0.25f, 0.5f})},
      {"a part frame at the end stays", Bytes<int16_t>({1, 2, 3}), 16, 2,
       Bytes<int16_t>({2, 1, 3})},
      {"8-bit unchanged", {1, 2, 3, 4}, 8, 2, {1, 2, 3, 4}},
      {"24-bit unchanged", {1, 2, 3, 4, 5, 6}, 24, 2, {1, 2, 3, 4, 5, 6}},
      {"mono unchanged", Bytes<int16_t>({1, 2, 3, 4}), 16, 1, Bytes<int16_t>({1, 2, 3, 4})},
  };
  // Each case is taken by value because Swap works in place and the table is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    ChannelSwap::Swap(c.in.data(), c.in.size(), c.bits, c.channels);
    EXPECT_EQ(c.in, c.out);
  }
}

// Waits on a condition that is never true, so the whole time passes while events are still
// handled; a plain sleep would hold back the player's reports.
void Pause(int ms) {
  test::WaitUntil([] { return false; }, ms);
}

// What a player reported, in order.
struct Reports {
  // The connected lambdas keep the address of this object, so it must not be copied or moved once
  // built.
  explicit Reports(BuiltInPlayer& player) {
    QObject::connect(&player, &BuiltInPlayer::Level, [this](int l) { levels.push_back(l); });
    QObject::connect(&player, &BuiltInPlayer::Progress,
                     [this](double s) { progress.push_back(s); });
    QObject::connect(&player, &BuiltInPlayer::Failed, [this](const QString&) { ++failed; });
    QObject::connect(&player, &BuiltInPlayer::Finished, [this] { ++finished; });
  }
  std::vector<int> levels;
  std::vector<double> progress;
  int failed = 0;
  // A count and not a flag, so that tests can demand exactly one end, or none after a stop.
  int finished = 0;
};

// A stereo file whose left channel is 440 Hz and right 880 Hz.
QString TwoToneFile() {
  // Static, because the directory is deleted with its object and the file must last for later
  // calls. It stands before path, whose initialiser uses it; the tool runs on the first call only.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.path() + u"/two.wav"_s;
    test::RunTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"sine=frequency=440:duration=1"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"sine=frequency=880:duration=1"_s, u"-filter_complex"_s,
                                u"[0][1]amerge=inputs=2"_s, u"-ac"_s, u"2"_s, u"-y"_s, p});
    return p;
  }();
  return path;
}

TEST(BuiltInPlayer, SwapsChannelsAndTakesItsVolumeOnTheWayToTheDevice) {
  struct Case {
    bool swap;
    int volume;  // hundredths of a decibel
    double left;
    double right;
    double gain;
  };
  // The volume of -602 is -6.02 dB, and 10^(-6.02/20) is about 0.5, hence the gain of the last
  // case.
  for (const Case c : {Case{false, 0, 440, 880, 1.0}, Case{true, 0, 880, 440, 1.0},
                       Case{true, -602, 880, 440, 0.5}}) {
    SCOPED_TRACE(c.swap);
    SCOPED_TRACE(c.volume);
    auto recording = std::make_shared<test::PlaybackRecording>();
    BuiltInPlayer player;
    player.SetOutputFactory(test::RecordingPlayback::Factory(recording, false));
    player.SetVolume(c.volume);
    Reports reports(player);
    PlayerSource source;
    source.location = TwoToneFile();
    source.channels = OutputChannels::AsFile;
    source.swapChannels = c.swap;
    player.Run(source);
    ASSERT_TRUE(test::WaitUntil([&] { return reports.finished == 1; }, 20000));
    EXPECT_FALSE(player.Running());
    ASSERT_EQ(recording->Format(), (AudioFormat{44100, 2}));
    const std::vector<float> left = recording->Channel(0);
    const std::vector<float> right = recording->Channel(1);
    // Only the stretch from 0.1 to 0.9 is measured, which keeps the edges of the one-second tone
    // out of the result.
    EXPECT_NEAR(test::ToneFrequency(left, 44100, 0.1, 0.9), c.left, 5);
    EXPECT_NEAR(test::ToneFrequency(right, 44100, 0.1, 0.9), c.right, 5);
    // The tone peaks at 0.125, so its RMS is about 0.088 at full volume and 0.044 at half; the
    // tolerance of 0.01 keeps the two apart.
    EXPECT_NEAR(test::Rms(left, 44100, 0.1, 0.9), 0.125 / std::sqrt(2.0) * c.gain, 0.01);
    // The meter reads the block before the volume: a tone of -18 dB, then 0 at the end.
    ASSERT_GE(reports.levels.size(), 10u);
    // The same 70 is expected in the -602 case, which shows that the volume does not move the
    // meter.
    EXPECT_NEAR(reports.levels[3], 70, 3);
    EXPECT_EQ(reports.levels.back(), 0);
  }
}

// The speed comes from opening the device at another rate: 44100 times 2 gives 88200. The factor
// is set before Run, ahead of the device being opened.
TEST(BuiltInPlayer, SpeedFactorMultipliesTheDeviceRate) {
  auto recording = std::make_shared<test::PlaybackRecording>();
  BuiltInPlayer player;
  player.SetOutputFactory(test::RecordingPlayback::Factory(recording, false));
  player.SpeedFactor = 2;
  Reports reports(player);
  player.Run({test::SharedTones().a440, false, false, OutputChannels::MonoStereo, false});
  ASSERT_TRUE(test::WaitUntil([&] { return reports.finished == 1; }, 20000));
  EXPECT_EQ(recording->Format().sampleRate, 88200);
}

TEST(BuiltInPlayer, StopWaitsForTheThreadAndDropsTheRunsReports) {
  auto recording = std::make_shared<test::PlaybackRecording>();
  BuiltInPlayer player;
  player.SetOutputFactory(test::RecordingPlayback::Factory(recording, true));
  Reports reports(player);
  player.Run({test::SharedTones().b660, false, true, OutputChannels::MonoStereo, false});
  // Several reports prove that sound is under way, so the pause meets a running player and not one
  // still opening its file.
  ASSERT_TRUE(test::WaitUntil([&] { return reports.progress.size() >= 3; }));
  player.Pause();
  // A paused run still counts as running; only Playing tells the two states apart.
  EXPECT_TRUE(player.Running());
  EXPECT_FALSE(player.Playing());
  // Leaves time for a block already on its way to the device, before the frame count is taken as
  // the paused position.
  Pause(300);
  const long long paused = recording->Frames();
  Pause(300);
  EXPECT_EQ(recording->Frames(), paused);  // nothing reaches the device while paused
  player.Resume();
  ASSERT_TRUE(test::WaitUntil([&] { return recording->Frames() > paused; }));
  player.Stop();
  EXPECT_FALSE(player.Running());
  // Counted right after Stop returns. A report of the ended run that was still queued would be
  // delivered during the wait below and raise the number.
  const size_t seen = reports.progress.size();
  Pause(300);
  EXPECT_EQ(reports.progress.size(), seen);
  // A stopped run does not report Finished, so a caller must not wait for that signal after Stop.
  EXPECT_EQ(reports.finished, 0);
}

// Opening errors come as signals, not from Run itself. Failed has been counted by the time
// Finished is seen, so waiting for the end is enough in both outcomes.
TEST(BuiltInPlayer, AFileItCannotOpenFailsThenFinishes) {
  BuiltInPlayer player;
  player.SetOutputFactory(
      test::RecordingPlayback::Factory(std::make_shared<test::PlaybackRecording>(), false));
  Reports reports(player);
  player.Run({u"/no/such/file.mp3"_s, false, true, OutputChannels::MonoStereo, false});
  ASSERT_TRUE(test::WaitUntil([&] { return reports.finished == 1; }));
  EXPECT_EQ(reports.failed, 1);
  EXPECT_FALSE(player.Running());
}

TEST(BuiltInPlayer, StopInterruptsAStreamThatNeverAnswers) {
  QTcpServer silent;  // accepts, and never says a word
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  BuiltInPlayer player;
  player.SetOutputFactory(
      test::RecordingPlayback::Factory(std::make_shared<test::PlaybackRecording>(), false));
  player.Run({u"mms://127.0.0.1:%1/"_s.arg(silent.serverPort()), true, false,
              OutputChannels::AsFile, true});
  // A pending connection shows that the player has connected and can only be waiting for an
  // answer, which is the state Stop has to break.
  ASSERT_TRUE(test::WaitUntil([&] { return silent.hasPendingConnections(); }));
  QElapsedTimer clock;
  clock.start();
  player.Stop();
  EXPECT_LT(clock.elapsed(), 2000);  // the maximum wait is 30 s; the stop does not wait it out
}

TEST(BuiltInPlayer, AStreamThatStaysSilentGivesUpAfterTheMaximumWait) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  BuiltInPlayer player;
  // Shortens the wait for data to half a second; the 10 s limit below is only a generous bound for
  // the test.
  player.Reading.maxWaitMs = 500;
  Reports reports(player);
  player.Run({u"mms://127.0.0.1:%1/"_s.arg(silent.serverPort()), true, false,
              OutputChannels::AsFile, true});
  ASSERT_TRUE(test::WaitUntil([&] { return reports.finished == 1; }, 10000));
  EXPECT_EQ(reports.failed, 1);
}

// Against a device that buffers a second ahead, as a sound card's default buffer does: the
// pause, the volume, the meter and the clock follow what is heard within 100 ms, not what was
// buffered.
TEST(BuiltInPlayer, PauseVolumeAndReportsFollowWhatIsHeard) {
  auto recording = std::make_shared<test::PlaybackRecording>();
  BuiltInPlayer player;
  // A buffer of 44100 frames holds one second at the tone's rate.
  player.SetOutputFactory(test::BufferedPlayback::Factory(recording, 44100));
  Reports reports(player);
  const QString tone = test::SharedTones().b660;
  QElapsedTimer clock;
  clock.start();
  player.Run({tone, false, true, OutputChannels::MonoStereo, false});
  ASSERT_TRUE(test::WaitUntil([&] { return !reports.progress.empty(); }));
  // Taken here but checked at the end, so a slow first report does not cut the other checks short.
  const long long firstReport = clock.elapsed();
  ASSERT_TRUE(test::WaitUntil([&] { return recording->Frames() > 44100 / 2; }));
  // The clock reads what was heard: half a second in, not the second buffered ahead.
  EXPECT_LT(reports.progress.back(), double(recording->Frames()) / 44100 + 0.15);
  EXPECT_GT(reports.levels.back(), 0);

  player.SetVolume(BuiltInPlayer::kMinVolume);
  Pause(100);
  const std::vector<float> quiet = recording->Channel(0);
  // Also guards the loop below: the size is unsigned, and subtracting 441 from less would wrap
  // round.
  ASSERT_GT(quiet.size(), 441u);
  float loudest = 0;
  for (size_t i = quiet.size() - 441; i < quiet.size(); ++i) {  // the last 10 ms heard
    loudest = std::max(loudest, std::abs(quiet[i]));
  }
  // A peak of 0.125 lowered by 50 dB is about 0.0004, far under the bound, while the tone at its
  // former volume would exceed it.
  EXPECT_LT(loudest, 0.01f);  // -50 dB of a -18 dB tone

  player.SetVolume(BuiltInPlayer::kMaxVolume);
  player.Pause();
  Pause(100);
  const long long paused = recording->Frames();
  const size_t reported = reports.progress.size();
  Pause(300);
  EXPECT_EQ(recording->Frames(), paused);  // silent within 100 ms, the buffer kept
  EXPECT_EQ(reports.progress.size(), reported);
  EXPECT_EQ(reports.levels.back(), 0);
  player.Resume();
  // The short limit matters: the sound has to come back promptly after the pause.
  ASSERT_TRUE(test::WaitUntil([&] { return recording->Frames() > paused; }, 500));
  player.Stop();
  EXPECT_LT(firstReport, 500);  // the first block is heard, and reported, at once
}

}  // namespace
}  // namespace tw
