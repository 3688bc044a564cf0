// CPU cost of the broadcast pipeline per second of audio: decode MP3, mix with the (null)
// microphone, encode Windows Media Audio at 128 kbit/s, cut into ASF packets, unpaced.
// The peer, in the same run on the same file: ffmpeg -i same.mp3 -c:a wmav2 -b:a 128k
// -f asf_stream -y /dev/null, measured as this process's child.
//
// Usage: bench_pipeline_cost [seconds of audio, default 120]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/LockedPlayerList.h"
#include "platform/audio/NullCapture.h"

using namespace Qt::StringLiterals;

namespace {

double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class CountingSink : public tw::AsfStreamSink {
 public:
  void StartSession(const QByteArray& header, int, int) override { bytes += header.size(); }
  void Packet(const QByteArray& packet, qint64) override { bytes += packet.size(); }
  void EndSession() override {}
  std::atomic<long long> bytes{0};
};

bool Run(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(u"ffmpeg"_s, args);
  return p.waitForFinished(-1) && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  QTemporaryDir dir;
  const QString mp3 = dir.path() + u"/music.mp3"_s;
  // A chord rather than one sine, so the codecs have something to work on.
  if (!Run({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*554*t)+0.1*sin(2*PI*1318*t)|"
            u"0.3*sin(2*PI*330*t)+0.2*sin(2*PI*660*t):s=44100:d=%1"_s.arg(seconds),
            u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s, u"-y"_s, mp3})) {
    std::fprintf(stderr, "cannot make the test MP3 with ffmpeg\n");
    return 1;
  }

  // Each side runs five times, alternating; the least CPU time of each counts, so a busy
  // machine disturbs the figures as little as it can.
  constexpr int kRounds = 5;
  double ours = 1e9, oursWall = 0, peer = 1e9, peerWall = 0;
  long long bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    tw::LockedPlayerList list({mp3});
    tw::AudioEngine engine(list);
    CountingSink sink;
    tw::EngineSettings settings;
    settings.encoder.desiredBitrate = 128;
    settings.paced = false;
    QEventLoop loop;
    QObject::connect(&engine, &tw::AudioEngine::Finished, &loop, &QEventLoop::quit);
    QObject::connect(&engine, &tw::AudioEngine::ThreadError, [](const QString& m) {
      std::fprintf(stderr, "engine: %s\n", m.toUtf8().constData());
    });
    const double selfBefore = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    if (!engine.Start(settings, sink, std::make_unique<tw::NullCapture>()).ok()) {
      return 1;
    }
    loop.exec();
    const double cpu = CpuSeconds(RUSAGE_SELF) - selfBefore;
    if (cpu < ours) {
      ours = cpu;
      oursWall = double(wall.elapsed()) / 1000;
    }
    bytes = sink.bytes.load();

    const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
    wall.restart();
    if (!Run({u"-v"_s, u"error"_s, u"-i"_s, mp3, u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"128k"_s,
              u"-f"_s, u"asf_stream"_s, u"-y"_s, u"/dev/null"_s})) {
      std::fprintf(stderr, "the ffmpeg peer failed\n");
      return 1;
    }
    const double peerCpu = CpuSeconds(RUSAGE_CHILDREN) - childBefore;
    if (peerCpu < peer) {
      peer = peerCpu;
      peerWall = double(wall.elapsed()) / 1000;
    }
  }

  std::printf(
      "pipeline_cost: %d s of MP3 (44.1 kHz stereo) -> wmav2 128k ASF, unpaced, "
      "least of %d runs\n",
      seconds, kRounds);
  std::printf("  station: %.3f CPU s (%.3f s wall), %.5f CPU s per audio s, %lld bytes\n", ours,
              oursWall, ours / seconds, bytes);
  std::printf("  ffmpeg : %.3f CPU s (%.3f s wall), %.5f CPU s per audio s\n", peer, peerWall,
              peer / seconds);
  std::printf("  ratio station/ffmpeg: %.2f\n", peer > 0 ? ours / peer : 0.0);
  return 0;
}
