// CPU cost of each encoder of the radio port's other formats per second of audio: the
// station's encoding (EncodedStream: its ring, the conversion to the codec's rate, the codec,
// the units cut for the sinks) fed the decoded mix as fast as it takes it, its thread's own
// CPU time counted. The peer, in the same run on the same file: ffmpeg encoding the same
// format at the same bitrate (libopus, its own AAC encoder, libmp3lame), less ffmpeg's
// decoding of the file alone, both as this process's children.
//
// Usage: bench_formats_cost [seconds of audio, default 120]

#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "CpuSeconds.h"
#include "platform/audio/AacStreamEncoder.h"
#include "platform/audio/EncodedStream.h"
#include "platform/audio/Mp3StreamEncoder.h"
#include "platform/audio/OpusStreamEncoder.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Counts the bytes; at the stream's end (on the encoder's thread) takes that thread's CPU time,
// which is the whole of the encoder's work since its thread began.
class CountingSink : public tw::EncodedStreamSink {
 public:
  void StartStream(const tw::EncodedStreamFormat&) override {}
  void Frames(const QByteArray& frames) override { bytes += frames.size(); }
  void TrackTitle(const QString&) override {}
  void EndStream() override { cpu = ThreadCpuSeconds(); }
  std::atomic<long long> bytes{0};
  std::atomic<double> cpu{-1};
};

bool RunFfmpeg(const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
  p.start(u"ffmpeg"_s, args);
  if (!p.waitForStarted(-1)) {
    return false;
  }
  if (out) {
    while (p.waitForReadyRead(-1)) {
      out->append(p.readAllStandardOutput());
    }
  }
  // (waitForFinished says false for a process that has already ended.)
  p.waitForFinished(-1);
  if (out) {
    out->append(p.readAllStandardOutput());
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double Child(const QStringList& args) {
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  return RunFfmpeg(args) ? CpuSeconds(RUSAGE_CHILDREN) - before : -1;
}

struct Format {
  const char* figure;
  std::function<std::unique_ptr<tw::StreamEncoder>()> make;
  int kbps;
  QStringList peer;  // ffmpeg's encoder options, output format included
};

// One run of our encoding over the whole mix: the encoder thread's CPU seconds.
double Ours(const Format& f, const std::vector<float>& mix, long long* bytes) {
  tw::EncodedStream stream(f.make, "tw-bench");
  tw::EncodedStream::Settings s = stream.CurrentSettings();
  s.kbps = f.kbps;
  stream.SetSettings(s);
  CountingSink sink;
  stream.Attach(sink);
  stream.Begin({kRate, kChannels}, true);  // waits for the encoder rather than dropping
  constexpr int kBlock = kRate / 10;       // the engine's 100 ms blocks
  const int frames = int(mix.size() / kChannels);
  for (int at = 0; at < frames; at += kBlock) {
    stream.Push(mix.data() + std::size_t(at) * kChannels, std::min(kBlock, frames - at));
  }
  stream.End();
  stream.Detach(sink);
  *bytes = sink.bytes.load();
  return sink.cpu.load();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  QTemporaryDir dir;
  const QString music = dir.path() + u"/music.mp3"_s;
  // Tones with a little noise: a mix the variable-rate codecs spend their bits on.
  if (!RunFfmpeg(
          {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
           u"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*554*t)+0.05*(2*random(0)-1)|"
           u"0.3*sin(2*PI*330*t)+0.2*sin(2*PI*660*t)+0.05*(2*random(1)-1):s=44100:d=%1"_s.arg(
               seconds),
           u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s, u"-y"_s, music})) {
    std::fprintf(stderr, "cannot make the test MP3 with ffmpeg\n");
    return 1;
  }
  QByteArray raw;
  if (!RunFfmpeg({u"-v"_s, u"error"_s, u"-i"_s, music, u"-f"_s, u"f32le"_s, u"-ac"_s, u"2"_s,
                  u"-ar"_s, u"44100"_s, u"-"_s},
                 &raw)) {
    std::fprintf(stderr, "cannot decode the test MP3 with ffmpeg\n");
    return 1;
  }
  std::vector<float> mix(std::size_t(raw.size()) / sizeof(float));
  std::memcpy(mix.data(), raw.constData(), mix.size() * sizeof(float));

  const Format formats[] = {
      {"encoder_opus64",
       [] { return std::make_unique<tw::OpusStreamEncoder>(); },
       64,
       {u"-c:a"_s, u"libopus"_s, u"-b:a"_s, u"64k"_s, u"-f"_s, u"ogg"_s}},
      {"encoder_aac96",
       [] { return std::make_unique<tw::AacStreamEncoder>(); },
       96,
       {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, u"-f"_s, u"adts"_s}},
      {"encoder_mp3low64",
       [] { return std::make_unique<tw::Mp3StreamEncoder>(); },
       64,
       {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"64k"_s, u"-compression_level"_s, u"5"_s, u"-f"_s,
        u"mp3"_s}},
  };
  // Each measure runs five times, alternating; the least CPU time of each counts.
  constexpr int kRounds = 5;
  double peerDecode = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    peerDecode = std::min(peerDecode,
                          Child({u"-v"_s, u"error"_s, u"-i"_s, music, u"-f"_s, u"null"_s, u"-"_s}));
  }
  std::printf(
      "formats_cost: %d s of audio, 44.1 kHz stereo, as fast as each encoder takes it, "
      "least of %d runs; ffmpeg's decoding alone %.3f CPU s\n",
      seconds, kRounds, peerDecode);
  for (const Format& f : formats) {
    double ours = 1e9, peer = 1e9;
    long long bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      ours = std::min(ours, Ours(f, mix, &bytes));
      QStringList args = {u"-v"_s, u"error"_s, u"-i"_s, music};
      args << f.peer << u"-y"_s << u"/dev/null"_s;
      peer = std::min(peer, Child(args));
    }
    if (ours < 0 || peer < 0 || peerDecode < 0) {
      std::fprintf(stderr, "a run of %s failed\n", f.figure);
      return 1;
    }
    const double oursPerSecond = ours / seconds;
    const double peerPerSecond = (peer - peerDecode) / seconds;
    std::printf(
        "  %s: ours %.3f CPU s (%lld bytes, %.1f kbit/s); ffmpeg %.3f CPU s with decoding\n",
        f.figure, ours, bytes, double(bytes) * 8 / seconds / 1000, peer);
    std::printf(
        "RESULT %s ours=%.5f peer=%.5f ratio=%.2f (CPU s per audio s; peer: ffmpeg, its "
        "decoding subtracted)\n",
        f.figure, oursPerSecond, peerPerSecond,
        peerPerSecond > 0 ? oursPerSecond / peerPerSecond : 0.0);
  }
  return 0;
}
