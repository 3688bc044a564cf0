#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "platform/audio/PortAudioCapture.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A private sound server with a null sink: its monitor is a capture device that records
// what is played into the sink. Skips where the server is not installed.
class PulseServer {
 public:
  PulseServer() {
    if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty() || !dir_.isValid()) {
      return;
    }
    oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(u"pulseaudio"_s, {u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"-n"_s,
                                    u"--load=module-null-sink sink_name=null"_s,
                                    u"--load=module-native-protocol-unix"_s});
    started_ = server_.waitForStarted(5000) &&
               test::WaitUntil([] { return PortAudioCapture::CaptureDeviceCount() > 0; }, 10000);
  }
  ~PulseServer() {
    if (player_.state() != QProcess::NotRunning) {
      player_.kill();
      player_.waitForFinished(2000);
    }
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished(2000);
      }
    }
    if (!oldRuntime_.isNull()) {
      qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
  }
  bool Started() const { return started_; }

  // Plays a tone into the null sink, in real time.
  void Play(int hz, int seconds) {
    player_.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-re"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"sine=frequency=%1:duration=%2"_s.arg(hz).arg(seconds), u"-f"_s,
                                u"pulse"_s, u"-device"_s, u"null"_s, u"tone"_s});
    player_.waitForStarted(5000);
  }

 private:
  QTemporaryDir dir_;
  QByteArray oldRuntime_;
  QProcess server_;
  QProcess player_;
  bool started_ = false;
};

TEST(PortAudioCapture, RecordsWhatTheSoundServerPlays) {
  PulseServer pulse;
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
    for (int i = 0; i < 80 && first.size() < size_t(format.sampleRate) * 3 / 2; ++i) {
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

}  // namespace
}  // namespace tw
