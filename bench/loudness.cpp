// The cost of loudness normalisation, in two figures, on the same generated tracks (MP3s at
// levels 20 LU apart, ten minutes in all):
//
// - mix_gain_cost: CPU seconds per audio second of the broadcast pipeline (decode, per-track
//   gain, true-peak limiter, mix, wmav2 128k ASF, unpaced) with normalisation and a 3 s
//   crossfade on (every track's loudness known, as the background measure leaves it, each
//   change two tracks decoded at once) against both off.
// - loudness_scan: CPU seconds of the background measure of every file (decode, EBU R128
//   integrated loudness and true peak) against `ffmpeg -af ebur128 -f null -` on each file,
//   which measures the loudness alone; loudness_scan_true_peak against the same work
//   (`ebur128=peak=true`).
//
// Every side runs as a child process (this program again, or ffmpeg), its CPU time read from
// the children's usage; the least of kRounds alternating runs counts.
//
// Usage: bench_loudness [seconds of audio in all, default 600]
// Ends with "RESULT mix_gain_cost ours=<on> peer=<off> ratio=<on/off>" and
// "RESULT loudness_scan ours=<s> peer=<s> ratio=<ours/ffmpeg>".

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include "ChildCpu.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/LoudnessScanner.h"
#include "platform/audio/NullCapture.h"
#include "support/LockedPlayerList.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTracks = 5;
constexpr int kRounds = 3;

// A chord with some noise, at a level: quiet and loud tracks alternate.
bool MakeMp3(const QString& path, int seconds, double db) {
  return ChildCpu(u"ffmpeg"_s,
                  {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                   u"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*554*t)+0.1*sin(2*PI*1318*t)|"
                   u"0.3*sin(2*PI*330*t)+0.2*sin(2*PI*660*t):s=44100:d=%1"_s.arg(seconds),
                   u"-af"_s, u"volume=%1dB"_s.arg(db), u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s,
                   u"192k"_s, u"-y"_s, path}) >= 0;
}

// The child's broadcast: the files in order, unpaced; "on" with each file's loudness known
// (FILE LUFS pairs), as the background measure leaves it, and a 3 s crossfade.
int RunPipeline(bool on, const QStringList& args) {
  QStringList files;
  for (int i = 0; i < args.size(); i += on ? 2 : 1) {
    files << args[i];
  }
  tw::LockedPlayerList list(files);
  tw::AudioEngine engine(list);
  if (on) {
    engine.SetCrossfade(3);
    engine.Loudness().SetTarget(-16);
    for (int i = 0; i + 1 < args.size(); i += 2) {
      engine.Loudness().Put(args[i], {args[i + 1].toDouble(), 0});
    }
  }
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
  if (!engine.Start(settings, sink, std::make_unique<tw::NullCapture>())) {
    return 1;
  }
  loop.exec();
  return failed ? 1 : 0;
}

int RunScan(const QStringList& files) {
  for (const QString& f : files) {
    tw::TrackLoudness l;
    if (tw::Result r = tw::LoudnessScanner::Measure(f, &l); !r) {
      std::fprintf(stderr, "scan: %s\n", r.error().toUtf8().constData());
      return 1;
    }
    std::printf("%s %.2f LUFS %.2f dBTP\n", f.toUtf8().constData(), l.lufs, l.peakDb);
  }
  return 0;
}

double Least(double a, double b) {
  return a < 0 ? a : (b < 0 ? b : std::min(a, b));
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() >= 2 && (args[0] == u"--on"_s || args[0] == u"--off"_s)) {
    return RunPipeline(args[0] == u"--on"_s, args.mid(1));
  }
  if (args.size() >= 2 && args[0] == u"--scan"_s) {
    return RunScan(args.mid(1));
  }
  const int seconds = args.isEmpty() ? 600 : std::max(kTracks, args[0].toInt());
  QTemporaryDir dir;
  QStringList files;
  for (int i = 0; i < kTracks; ++i) {
    files << dir.path() + u"/track%1.mp3"_s.arg(i);
    if (!MakeMp3(files.back(), seconds / kTracks, i % 2 ? 6 : -14)) {
      std::fprintf(stderr, "cannot make the tracks with ffmpeg\n");
      return 1;
    }
  }
  QStringList known;  // FILE LUFS pairs for the "on" runs
  for (const QString& f : files) {
    tw::TrackLoudness l;
    if (!tw::LoudnessScanner::Measure(f, &l)) {
      std::fprintf(stderr, "cannot measure %s\n", f.toUtf8().constData());
      return 1;
    }
    known << f << QString::number(l.lufs);
  }
  const QString self = QCoreApplication::applicationFilePath();
  double on = 1e9, off = 1e9, scan = 1e9, peer = 1e9, peerPeak = 1e9;
  // The peer over every file, its CPU seconds summed (negative when one failed).
  const auto ffmpeg = [&files](const QString& filter) {
    double sum = 0;
    for (const QString& f : files) {
      const double one = ChildCpu(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, f,
                                                u"-af"_s, filter, u"-f"_s, u"null"_s, u"-"_s});
      sum = one < 0 || sum < 0 ? -1 : sum + one;
    }
    return sum;
  };
  for (int round = 0; round < kRounds; ++round) {
    on = Least(on, ChildCpu(self, QStringList{u"--on"_s} + known));
    off = Least(off, ChildCpu(self, QStringList{u"--off"_s} + files));
    scan = Least(scan, ChildCpu(self, QStringList{u"--scan"_s} + files));
    peer = Least(peer, ffmpeg(u"ebur128"_s));
    peerPeak = Least(peerPeak, ffmpeg(u"ebur128=peak=true"_s));
    if (on < 0 || off < 0 || scan < 0 || peer < 0 || peerPeak < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  std::printf(
      "loudness: %d tracks, %d s of MP3 in all (44.1 kHz stereo, levels 20 LU apart), least of %d "
      "runs\n",
      kTracks, seconds, kRounds);
  std::printf("  broadcast on: %.3f CPU s, off: %.3f CPU s (on: with a 3 s crossfade)\n", on, off);
  std::printf(
      "  measure: station %.3f CPU s (loudness and true peak), ffmpeg ebur128 %.3f CPU s "
      "(loudness), ebur128=peak=true %.3f CPU s\n",
      scan, peer, peerPeak);
  std::printf("RESULT mix_gain_cost ours=%.5f peer=%.5f ratio=%.3f\n", on / seconds, off / seconds,
              off > 0 ? on / off : 0.0);
  std::printf("RESULT loudness_scan ours=%.3f peer=%.3f ratio=%.3f\n", scan, peer,
              peer > 0 ? scan / peer : 0.0);
  std::printf("RESULT loudness_scan_true_peak ours=%.3f peer=%.3f ratio=%.3f\n", scan, peerPeak,
              peerPeak > 0 ? scan / peerPeak : 0.0);
  return 0;
}
