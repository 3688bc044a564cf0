#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <vector>

#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/PortAudioCapture.h"
#include "platform/audio/PortAudioPlayback.h"
#include "platform/audio/PulseServer.h"
#include "support/EngineTestSupport.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// How long the sound server may take to start a player and pass its sound on a busy machine.
constexpr int kCeilingMs = 30000;

TEST(PortAudioCapture, RecordsWhatTheSoundServerPlays) {
  test::PulseServer pulse;
  if (!pulse.Started()) {
    GTEST_SKIP() << "no pulseaudio server here";
  }
  const QStringList devices = PortAudioCapture::CaptureDevices();
  EXPECT_NE(devices.at(0), QString::fromUtf16(PortAudioCapture::kNullDeviceName));
  EXPECT_FALSE(PortAudioCapture::PlaybackDevices().isEmpty());

  pulse.Play(1000, 12);
  // At the device's own rate, and converted to a stream of 22050 Hz mono.
  for (const AudioFormat format : {AudioFormat{44100, 2}, AudioFormat{22050, 1}}) {
    SCOPED_TRACE(format.sampleRate);
    PortAudioCapture capture(0, 44100, 100);
    ASSERT_TRUE(capture.Open(format).ok());
    // Read as the engine does, a block of 100 ms every 100 ms, keeping the first channel from
    // the moment the tone arrives (the player may take a while to start on a busy machine).
    const int block = format.sampleRate / 10;
    std::vector<float> first, samples(size_t(block) * size_t(format.channels));
    const QDeadlineTimer ceiling(kCeilingMs);
    while (!ceiling.hasExpired() && first.size() < size_t(format.sampleRate) * 3 / 2) {
      QThread::msleep(100);
      capture.Read(samples.data(), block);
      std::vector<float> channel;
      for (int f = 0; f < block; ++f) {
        channel.push_back(samples[size_t(f) * size_t(format.channels)]);
      }
      if (first.empty() && test::Rms(channel, format.sampleRate, 0, 1) < 0.01) {
        continue;
      }
      first.insert(first.end(), channel.begin(), channel.end());
    }
    capture.Close();
    ASSERT_FALSE(first.empty()) << "nothing was captured";
    EXPECT_NEAR(test::ToneFrequency(first, format.sampleRate, 0.2, 1.4), 1000, 50);
  }
}

// The built-in player's own device path: what it plays into the server's null sink is what
// the sink's monitor records.
TEST(PortAudioPlayback, ThePlayerIsHeardOnTheSoundServersSink) {
  test::PulseServer pulse;
  if (!pulse.Started()) {
    GTEST_SKIP() << "no pulseaudio server here";
  }
  const int device = int(PortAudioCapture::PlaybackDevices().indexOf(u"pulse"_s));
  ASSERT_GE(device, 0) << PortAudioCapture::PlaybackDevices().join(u", "_s).toStdString();
  BuiltInPlayer player;
  player.SetOutputFactory(&PortAudioPlayback::Create);
  player.Playback.device = device;
  player.Run({test::SharedTones().mic1000, false, true, OutputChannels::MonoStereo, false});

  PortAudioCapture capture(device, 44100, 100);
  ASSERT_TRUE(capture.Open({44100, 1}).ok());
  std::vector<float> heard, block(4410);
  const QDeadlineTimer ceiling(kCeilingMs);
  while (!ceiling.hasExpired() && heard.size() < 44100) {
    QThread::msleep(100);
    capture.Read(block.data(), 4410);
    if (heard.empty() && test::Rms(block, 44100, 0, 0.1) < 0.01) {
      continue;
    }
    heard.insert(heard.end(), block.begin(), block.end());
  }
  capture.Close();
  player.Stop();
  ASSERT_FALSE(heard.empty()) << "nothing reached the sink";
  EXPECT_NEAR(test::ToneFrequency(heard, 44100, 0.2, 0.9), 1000, 50);  // as the capture test
}

}  // namespace
}  // namespace tw
