/*
 * Makes test audio with the ffmpeg command, decodes and probes files through the same tool runner,
 * and measures decoded samples so that a test can judge sound by pitch and level. The measuring
 * functions cut their range with one shared helper and give 0 when nothing is left to measure. The
 * two fakes at the end record what they are handed: the sink files packets under the session
 * started last, all under one mutex, and the stream output keeps a listener list and announces its
 * changes by signals.
 */
#include "support/EngineTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tw::test {

QByteArray RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // A time-out, a crash and a non-zero exit code all end in the same empty result, so output
  // written before a failure is dropped.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return p.readAllStandardOutput();
}

QString MakeTone(const QString& dir, const QString& name, int hz, double seconds, int sampleRate,
                 int channels, const QStringList& extra) {
  const QString path = dir + u'/' + name;
  const QString source =
      hz > 0
          ? u"sine=frequency=%1:duration=%2:sample_rate=%3"_s.arg(hz).arg(seconds).arg(sampleRate)
          : u"anullsrc=r=%1:cl=mono"_s.arg(sampleRate);
  QStringList args = {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, source};
  // The sine source ends by its own duration, but anullsrc runs without end, so silence needs -t
  // to stop ffmpeg.
  if (hz <= 0) {
    args << u"-t"_s << QString::number(seconds);
  }
  args << u"-ac"_s << QString::number(channels) << extra << u"-y"_s << path;
  QProcess p;
  p.start(u"ffmpeg"_s, args);
  p.waitForFinished(60000);
  return path;
}

std::vector<float> DecodeWithFfmpeg(const QString& path, int sampleRate, int channel) {
  QStringList args = {u"-v"_s, u"error"_s, u"-i"_s, path};
  if (channel >= 0) {
    // pan takes the one channel unmixed: channel 2 gives "pan=mono|c0=c2".
    args << u"-af"_s << u"pan=mono|c0=c%1"_s.arg(channel);
  } else {
    args << u"-ac"_s << u"1"_s;
  }
  args << u"-ar"_s << QString::number(sampleRate) << u"-f"_s << u"f32le"_s << u"-"_s;
  const QByteArray raw = RunTool(u"ffmpeg"_s, args);
  // The division drops a trailing part of a sample; failed decoding gives an empty vector.
  std::vector<float> s(size_t(raw.size()) / sizeof(float));
  std::memcpy(s.data(), raw.constData(), s.size() * sizeof(float));
  return s;
}

QJsonObject Probe(const QString& path) {
  const QByteArray json = RunTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s,
                                                 u"-show_streams"_s, u"-of"_s, u"json"_s, path});
  // When ffprobe fails, the empty text parses to a null document and the result is an empty
  // object.
  return QJsonDocument::fromJson(json).object();
}

const Tones& SharedTones() {
  // Declared before the tones because their initializer writes into this folder; being static, it
  // lasts until the program ends and then removes the files.
  static QTemporaryDir dir;
  static const Tones tones = [] {
    const QString d = dir.path();
    Tones t;
    t.dir = d;
    t.a440 = MakeTone(d, u"a440.wav"_s, 440, 1.0);
    t.b660 = MakeTone(d, u"b660.wav"_s, 660, 1.5);
    t.c880 = MakeTone(d, u"c880.wav"_s, 880, 0.5);
    t.tagged =
        MakeTone(d, u"tagged.mp3"_s, 440, 2.0, 44100, 2,
                 {u"-metadata"_s, u"title=Morning Tone"_s, u"-metadata"_s, u"artist=Test Artist"_s,
                  u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s});
    t.mono22k = MakeTone(d, u"mono22k.wav"_s, 660, 1.0, 22050, 1);
    t.six = MakeTone(d, u"six.wav"_s, 440, 0.5, 48000, 6);
    t.mic1000 = MakeTone(d, u"mic1000.wav"_s, 1000, 3.0);
    t.silence = MakeTone(d, u"silence.wav"_s, 0, 2.0, 44100, 2);
    return t;
  }();
  return tones;
}

namespace {
// Turns seconds into sample indexes clamped to the data: 0.5 to 1.0 at 44100 gives 22050 to 44100,
// or 22050 to 30000 if only 30000 samples exist. The end is never below the start, so a range past
// the data is empty.
std::pair<size_t, size_t> Window(const std::vector<float>& s, int rate, double from, double to) {
  const size_t a = std::min(s.size(), size_t(from * rate));
  const size_t b = std::min(s.size(), size_t(to * rate));
  return {a, std::max(a, b)};
}
}  // namespace

double ToneFrequency(const std::vector<float>& s, int sampleRate, double fromSec, double toSec) {
  const auto [a, b] = Window(s, sampleRate, fromSec, toSec);
  // Crossings upwards, timed by linear interpolation between the two samples.
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    // With < on one side and >= on the other, a sample of exactly 0 is not counted twice, and the
    // divisor below is above 0.
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Samples -0.25 and 0.75 put the crossing 0.25 of a sample after the first of them.
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) {
        first = t;
      } else {
        // The first crossing only starts the clock, so this counts whole periods: 441 crossings
        // give 440.
        ++crossings;
      }
      last = t;
    }
  }
  if (crossings == 0) {
    return 0;
  }
  // Periods over the samples they span: 440 periods in 44100 samples at rate 44100 give 440 Hz.
  return crossings * sampleRate / (last - first);
}

double Rms(const std::vector<float>& s, int sampleRate, double fromSec, double toSec) {
  const auto [a, b] = Window(s, sampleRate, fromSec, toSec);
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    sum += double(s[i]) * s[i];
  }
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

double ToneAmplitude(const std::vector<float>& s, int sampleRate, double hz, double fromSec,
                     double toSec) {
  const auto [a, b] = Window(s, sampleRate, fromSec, toSec);
  double re = 0, im = 0;
  const double w = 2.0 * M_PI * hz / sampleRate;
  for (size_t i = a; i < b; ++i) {
    // Correlates with a cosine and a sine; hypot joins both sums, so the tone's phase does not
    // matter.
    re += s[i] * std::cos(w * double(i));
    im -= s[i] * std::sin(w * double(i));
  }
  // A sine of amplitude A sums to about A * n / 2 over n samples, hence the factor 2: 0.5 over
  // 44100 samples sums to 11025 and gives 0.5 again.
  return b > a ? 2.0 * std::hypot(re, im) / double(b - a) : 0;
}

void CapturingSink::StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) {
  std::lock_guard lock(mutex_);
  // The values follow the field order of Session, so a field added there must be added here in the
  // same place.
  sessions_.push_back({header, {}, packetSize, bitsPerSecond, {}, {}, false});
}

void CapturingSink::Packet(const QByteArray& packet, qint64 sendTimeMs) {
  std::lock_guard lock(mutex_);
  // Needs a session begun by StartSession. Both lists grow under one lock, so packet i keeps its
  // send time at index i.
  sessions_.back().packets.push_back(packet);
  sessions_.back().sendTimes.push_back(sendTimeMs);
}

void CapturingSink::EndSession() {
  std::lock_guard lock(mutex_);
  sessions_.back().ended = true;
}

std::vector<CapturingSink::Session> CapturingSink::Sessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

void CapturingSink::Header(const QByteArray& header) {
  std::lock_guard lock(mutex_);
  sessions_.back().laterHeaders.push_back(header);
}

QByteArray CapturingSink::File() const {
  std::lock_guard lock(mutex_);
  if (sessions_.empty()) {
    return {};
  }
  // Later headers are left out: the file is the header from the session's start and then its
  // packets in order of arrival.
  QByteArray file = sessions_.back().header;
  for (const QByteArray& p : sessions_.back().packets) {
    file += p;
  }
  return file;
}

Result FakeStreamOutput::Start(int port, int maxClients) {
  // Port 0 is accepted; a refused start leaves the recorded port and client limit as they were.
  if (failStart || port < 0 || port > 65535) {
    return Result::Fail(u"Cannot create file"_s);
  }
  startedPort = port;
  startedMaxClients = maxClients;
  return Result::Ok();
}

void FakeStreamOutput::Connect(const QString& address) {
  // The list changes before the signal, so a slot that asks for the client count sees the new
  // listener.
  clients << address;
  emit ListenerConnected(address);
}

void FakeStreamOutput::Disconnect(const QString& address) {
  // Removes one entry only, so two listeners at the same address leave one by one.
  clients.removeOne(address);
  emit ListenerDisconnected(address);
}

}  // namespace tw::test
