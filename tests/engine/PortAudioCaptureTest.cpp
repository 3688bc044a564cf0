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

  pulse.Play(1000, 8);
  PortAudioCapture capture(0, 44100, 100);
  ASSERT_TRUE(capture.Open({44100, 2}).ok());
  // Read as the engine does, a block every 100 ms, keeping the left channel from the moment
  // the tone arrives (the player may take a while to start on a busy machine).
  std::vector<float> left, block(4410 * 2);
  for (int i = 0; i < 80 && left.size() < 44100 * 3 / 2; ++i) {
    QThread::msleep(100);
    capture.Read(block.data(), 4410);
    if (left.empty() &&
        test::Rms(std::vector<float>(block.begin(), block.end()), 44100, 0, 1) < 0.01) {
      continue;
    }
    for (int f = 0; f < 4410; ++f) {
      left.push_back(block[size_t(f) * 2]);
    }
  }
  capture.Close();
  ASSERT_FALSE(left.empty()) << "nothing was captured";
  EXPECT_NEAR(test::ToneFrequency(left, 44100, 0.2, 1.5), 1000, 50);
}

}  // namespace
}  // namespace tw
