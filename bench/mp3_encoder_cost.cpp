// CPU cost of the second encoding of the mix (MP3 128 kbit/s, 44.1 kHz stereo) per second of
// audio: the broadcast pipeline run unpaced over the same file with no MP3 consumer and with
// one, the difference being the MP3 encoder's cost (its thread, the ring, the frame cutting).
// The peer, in the same run on the same file: ffmpeg's libmp3lame at the same bitrate and
// LAME quality, less ffmpeg's decoding of the file alone, both as this process's children.
//
// Usage: bench_mp3_encoder_cost [seconds of audio, default 120]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include "CpuSeconds.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/NullCapture.h"
#include "support/LockedPlayerList.h"

using namespace Qt::StringLiterals;

namespace {

class NullAsfSink : public tw::AsfStreamSink {
 public:
  void StartSession(const QByteArray&, int, int) override {}
  void Packet(const QByteArray&, qint64) override {}
  void EndSession() override {}
};

class CountingMp3Sink : public tw::EncodedStreamSink {
 public:
  void StartStream(const tw::EncodedStreamFormat&) override {}
  void Frames(const QByteArray& frames) override { bytes += frames.size(); }
  void TrackTitle(const QString&) override {}
  void EndStream() override {}
  std::atomic<long long> bytes{0};
};

bool Run(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(u"ffmpeg"_s, args);
  return p.waitForFinished(-1) && p.exitCode() == 0;
}

// One unpaced run of the engine; its CPU seconds (every thread of this process).
double Pipeline(const QString& file, bool withMp3, long long* mp3Bytes) {
  tw::LockedPlayerList list({file});
  tw::AudioEngine engine(list);
  NullAsfSink asf;
  CountingMp3Sink mp3;
  if (withMp3) {
    engine.Mp3().Attach(mp3);
  }
  tw::EngineSettings settings;
  settings.encoder.desiredBitrate = 128;
  settings.paced = false;
  QEventLoop loop;
  QObject::connect(&engine, &tw::AudioEngine::Finished, &loop, &QEventLoop::quit);
  const double before = CpuSeconds(RUSAGE_SELF);
  if (!engine.Start(settings, asf, std::make_unique<tw::NullCapture>()).ok()) {
    return -1;
  }
  loop.exec();
  const double cpu = CpuSeconds(RUSAGE_SELF) - before;
  engine.Mp3().Detach(mp3);
  *mp3Bytes = mp3.bytes.load();
  return cpu;
}

double Child(const QStringList& args) {
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  return Run(args) ? CpuSeconds(RUSAGE_CHILDREN) - before : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  QTemporaryDir dir;
  const QString mp3 = dir.path() + u"/music.mp3"_s;
  if (!Run({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*554*t)+0.1*sin(2*PI*1318*t)|"
            u"0.3*sin(2*PI*330*t)+0.2*sin(2*PI*660*t):s=44100:d=%1"_s.arg(seconds),
            u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s, u"-y"_s, mp3})) {
    std::fprintf(stderr, "cannot make the test MP3 with ffmpeg\n");
    return 1;
  }
  // Each measure runs five times, alternating; the least CPU time of each counts.
  constexpr int kRounds = 5;
  double without = 1e9, with = 1e9, peerEncode = 1e9, peerDecode = 1e9;
  long long bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    long long none = 0;
    without = std::min(without, Pipeline(mp3, false, &none));
    with = std::min(with, Pipeline(mp3, true, &bytes));
    peerEncode = std::min(
        peerEncode,
        Child({u"-v"_s, u"error"_s, u"-i"_s, mp3, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s,
               u"-compression_level"_s, u"5"_s, u"-f"_s, u"mp3"_s, u"-y"_s, u"/dev/null"_s}));
    peerDecode = std::min(peerDecode,
                          Child({u"-v"_s, u"error"_s, u"-i"_s, mp3, u"-f"_s, u"null"_s, u"-"_s}));
    if (without < 0 || with < 0 || peerEncode < 0 || peerDecode < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  const double ours = (with - without) / seconds;
  const double peer = (peerEncode - peerDecode) / seconds;
  std::printf(
      "mp3_encoder_cost: %d s of audio, 128 kbit/s MP3 beside wmav2 128k, unpaced, "
      "least of %d runs\n",
      seconds, kRounds);
  std::printf("  pipeline without MP3: %.3f CPU s; with MP3: %.3f CPU s (%lld MP3 bytes)\n",
              without, with, bytes);
  std::printf("  ffmpeg libmp3lame: %.3f CPU s, its decoding alone %.3f CPU s\n", peerEncode,
              peerDecode);
  std::printf("RESULT pipeline_cpu_per_audio_s with_mp3=%.5f without_mp3=%.5f ratio=%.2f\n",
              with / seconds, without / seconds, without > 0 ? with / without : 0.0);
  std::printf(
      "RESULT mp3_encoder_cpu_per_audio_s ours=%.5f peer=%.5f ratio=%.2f "
      "(peer: ffmpeg libmp3lame, its decoding subtracted)\n",
      ours, peer, peer > 0 ? ours / peer : 0.0);
  return 0;
}
