// CPU cost of the broadcast pipeline per second of audio: decode MP3, mix with the (null)
// microphone, encode Windows Media Audio at 128 kbit/s, cut into ASF packets, unpaced.
// The peer, in the same run on the same file: ffmpeg -i same.mp3 -c:a wmav2 -b:a 128k
// -f asf_stream -y /dev/null.
//
// Both sides run on the same footing: each as a child process of this program (the station's
// pipeline in this program started again with --pipeline FILE), its CPU time read from the
// children's usage, so each pays its own start-up (loading libraries, opening codecs). Each also
// runs on a one-second file; what that costs is each side's start-up, and the long run less it
// is the pipeline's cost without start-up.
//
// Usage: bench_pipeline_cost [seconds of audio, default 120]
// Ends with "RESULT pipeline_cpu_per_audio_s ours=<n> peer=<n> ratio=<n>" (both as processes)
// and "RESULT pipeline_cpu_per_audio_s_no_startup ..." (the one-second run taken off).

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include "ChildCpu.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/NullCapture.h"
#include "support/LockedPlayerList.h"

using namespace Qt::StringLiterals;

namespace {

bool Run(const QStringList& args) {
  return ChildCpu(u"ffmpeg"_s, args) >= 0;
}

bool MakeMp3(const QString& path, int seconds) {
  // A chord rather than one sine, so the codecs have something to work on.
  return Run({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
              u"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*554*t)+0.1*sin(2*PI*1318*t)|"
              u"0.3*sin(2*PI*330*t)+0.2*sin(2*PI*660*t):s=44100:d=%1"_s.arg(seconds),
              u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s, u"-y"_s, path});
}

// The child's side: the station's pipeline once over the file, unpaced, as the broadcast runs
// it. Prints the bytes it made.
int RunPipeline(const QString& mp3) {
  tw::LockedPlayerList list({mp3});
  tw::AudioEngine engine(list);
  CountingSink sink;
  tw::EngineSettings settings;
  settings.encoder.desiredBitrate = 128;
  settings.paced = false;
  QEventLoop loop;
  QObject::connect(&engine, &tw::AudioEngine::Finished, &loop, &QEventLoop::quit);
  bool failed = false;
  QObject::connect(&engine, &tw::AudioEngine::ThreadError, [&](const QString& m) {
    std::fprintf(stderr, "engine: %s\n", m.toUtf8().constData());
    failed = true;
  });
  if (const tw::Result started = engine.Start(settings, sink, std::make_unique<tw::NullCapture>());
      !started) {
    std::fprintf(stderr, "engine: %s\n", started.error().toUtf8().constData());
    return 1;
  }
  loop.exec();
  std::printf("%lld\n", sink.bytes.load());
  return failed ? 1 : 0;
}

struct Side {
  double longCpu = 1e9;   // least CPU s over the long file
  double longWall = 0;    // its wall time
  double shortCpu = 1e9;  // least CPU s over the one-second file: the start-up
};

void Keep(double cpu, double wall, double& least, double* leastWall) {
  if (cpu >= 0 && cpu < least) {
    least = cpu;
    if (leastWall) {
      *leastWall = wall;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The station binary's event dispatcher (see src/main.cpp), for the child as well.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }
  QCoreApplication app(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], "--pipeline") == 0) {
    return RunPipeline(QString::fromLocal8Bit(argv[2]));
  }
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 120;
  constexpr int kShortSeconds = 1;
  QTemporaryDir dir;
  const QString mp3 = dir.path() + u"/music.mp3"_s;
  const QString shortMp3 = dir.path() + u"/short.mp3"_s;
  if (!MakeMp3(mp3, seconds) || !MakeMp3(shortMp3, kShortSeconds)) {
    std::fprintf(stderr, "cannot make the test MP3s with ffmpeg\n");
    return 1;
  }
  const QString self = QCoreApplication::applicationFilePath();
  const auto peerArgs = [](const QString& file) {
    return QStringList{u"-nostdin"_s,   u"-v"_s,    u"error"_s,    u"-i"_s,   file,
                       u"-c:a"_s,       u"wmav2"_s, u"-b:a"_s,     u"128k"_s, u"-f"_s,
                       u"asf_stream"_s, u"-y"_s,    u"/dev/null"_s};
  };

  // Each side runs five times, alternating; the least CPU time of each counts, so a busy
  // machine disturbs the figures as little as it can.
  constexpr int kRounds = 5;
  Side ours;
  Side peer;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer wall;
    wall.start();
    const double o = ChildCpu(self, {u"--pipeline"_s, mp3});
    Keep(o, double(wall.elapsed()) / 1000, ours.longCpu, &ours.longWall);
    wall.restart();
    const double p = ChildCpu(u"ffmpeg"_s, peerArgs(mp3));
    Keep(p, double(wall.elapsed()) / 1000, peer.longCpu, &peer.longWall);
    const double os = ChildCpu(self, {u"--pipeline"_s, shortMp3});
    const double ps = ChildCpu(u"ffmpeg"_s, peerArgs(shortMp3));
    if (o < 0 || os < 0 || p < 0 || ps < 0) {
      std::fprintf(stderr, "a pipeline failed (station %s, ffmpeg %s)\n",
                   o < 0 || os < 0 ? "failed" : "ok", p < 0 || ps < 0 ? "failed" : "ok");
      return 1;
    }
    Keep(os, 0, ours.shortCpu, nullptr);
    Keep(ps, 0, peer.shortCpu, nullptr);
  }

  const double oursPer = ours.longCpu / seconds;
  const double peerPer = peer.longCpu / seconds;
  const double oursBare = (ours.longCpu - ours.shortCpu) / (seconds - kShortSeconds);
  const double peerBare = (peer.longCpu - peer.shortCpu) / (seconds - kShortSeconds);
  std::printf(
      "pipeline_cost: %d s of MP3 (44.1 kHz stereo) -> wmav2 128k ASF, unpaced, each side a "
      "child process, least of %d runs\n",
      seconds, kRounds);
  std::printf(
      "  station: %.3f CPU s (%.3f s wall), %.5f CPU s per audio s; start-up (%d s file) "
      "%.3f CPU s\n",
      ours.longCpu, ours.longWall, oursPer, kShortSeconds, ours.shortCpu);
  std::printf(
      "  ffmpeg : %.3f CPU s (%.3f s wall), %.5f CPU s per audio s; start-up (%d s file) "
      "%.3f CPU s\n",
      peer.longCpu, peer.longWall, peerPer, kShortSeconds, peer.shortCpu);
  std::printf("  without start-up: station %.5f, ffmpeg %.5f CPU s per audio s\n", oursBare,
              peerBare);
  std::printf("RESULT pipeline_cpu_per_audio_s ours=%.5f peer=%.5f ratio=%.3f\n", oursPer, peerPer,
              peerPer > 0 ? oursPer / peerPer : 0.0);
  std::printf("RESULT pipeline_cpu_per_audio_s_no_startup ours=%.5f peer=%.5f ratio=%.3f\n",
              oursBare, peerBare, peerBare > 0 ? oursBare / peerBare : 0.0);
  return 0;
}
