#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

#include "platform/audio/AsfStreamSink.h"
#include "stream/StreamOutput.h"

namespace tw::test {

// Audio made at test time with the ffmpeg command: a sine tone of `seconds` at `hz`
// (hz 0: silence), as the file `name` (its suffix picks the format) under dir.
QString MakeTone(const QString& dir, const QString& name, int hz, double seconds,
                 int sampleRate = 44100, int channels = 2, const QStringList& extra = {});

// The tones every engine test shares, made once per test program in a temporary folder:
// WAV tones of exact length at 44100 Hz stereo unless named otherwise.
struct Tones {
  QString dir;
  QString a440;     // 1.0 s, 440 Hz
  QString b660;     // 1.5 s, 660 Hz
  QString c880;     // 0.5 s, 880 Hz
  QString tagged;   // MP3 128k, 2.0 s, 440 Hz, title "Morning Tone", artist "Test Artist"
  QString mono22k;  // 1.0 s, 660 Hz, 22050 Hz mono
  QString six;      // 0.5 s, 440 Hz, 48000 Hz, six channels
  QString mic1000;  // 3.0 s, 1000 Hz: the test microphone
  QString silence;  // 2.0 s of silence
};
const Tones& SharedTones();

// Runs a program to its end (60 s at most); its standard output, "" on failure.
QByteArray RunTool(const QString& program, const QStringList& args);

// The file decoded by the ffmpeg command as mono float at sampleRate: its channels mixed, or
// only the channel given.
std::vector<float> DecodeWithFfmpeg(const QString& path, int sampleRate, int channel = -1);
// ffprobe's view of a file: {"format": ..., "streams": [...]}.
QJsonObject Probe(const QString& path);

// The frequency of a pure tone by its zero crossings, over samples [from, to).
double ToneFrequency(const std::vector<float>& s, int sampleRate, double fromSec, double toSec);
double Rms(const std::vector<float>& s, int sampleRate, double fromSec, double toSec);
// The amplitude of the component at hz over samples [from, to) (one bin of a spectrum): a
// sine of amplitude A gives about A, whatever else is mixed in at other frequencies.
double ToneAmplitude(const std::vector<float>& s, int sampleRate, double hz, double fromSec,
                     double toSec);

// A sink that keeps every session it is given. Thread-safe: the engine writes, the test
// reads after the run's end.
class CapturingSink : public AsfStreamSink {
 public:
  struct Session {
    QByteArray header;
    std::vector<QByteArray> laterHeaders;  // the headers given for the listeners who join later
    int packetSize = 0;
    int bitsPerSecond = 0;
    std::vector<QByteArray> packets;
    std::vector<qint64> sendTimes;
    bool ended = false;
  };

  void StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) override;
  void Packet(const QByteArray& packet, qint64 sendTimeMs) override;
  void Header(const QByteArray& header) override;
  void EndSession() override;

  std::vector<Session> Sessions() const;
  // The last session as one ASF file.
  QByteArray File() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Session> sessions_;
};

// A stream output without a network: the capturing sink, a listener list the test fills,
// and a port failure on request.
class FakeStreamOutput : public StreamOutput {
 public:
  Result Start(int port, int maxClients) override;
  void Stop() override { ++stops; }
  AsfStreamSink& Sink() override { return sink; }
  int ClientCount() const override { return int(clients.size()); }
  QStringList ClientAddresses() const override { return clients; }

  void Connect(const QString& address);
  void Disconnect(const QString& address);

  CapturingSink sink;
  QStringList clients;
  bool failStart = false;
  int startedPort = -1;
  int startedMaxClients = -1;
  int stops = 0;
};

}  // namespace tw::test
