// Whole-process fan-out driver: the station's stream server on a port, fed at real time with
// a 128 kbit/s wmav2 ASF stream made by ffmpeg at start, until SIGINT/SIGTERM or --seconds.
// bench/stream_fanout.sh points httpfan at it (and at Icecast under the same load) and prints
// the figures; this program only serves and, at the end, prints its own counters.
//
//   bench_stream_fanout [--port 18620] [--max-clients 0] [--seconds 0] [--asf FILE]
//
// Prints "ready port=P pid=PID" on stdout once it serves.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/system/SignalWatcher.h"
#include "stream/AsfFileFraming.h"
#include "stream/StreamServer.h"

using namespace Qt::StringLiterals;

namespace {

int Fail(const QString& text) {
  QTextStream(stderr) << "stream_fanout: " << text << Qt::endl;
  return 1;
}

// Makes the stream the way the encoder would: a 440 Hz tone, wmav2 at 128 kbit/s in ASF.
bool MakeStream(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                             u"-i"_s, u"sine=frequency=440:duration=120"_s, u"-c:a"_s, u"wmav2"_s,
                             u"-b:a"_s, u"128k"_s, u"-f"_s, u"asf"_s, path});
  return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
         ffmpeg.exitCode() == 0;
}

// The encoder's part: one session, packets at their send times, the file looped.
class RealTimeFeeder {
 public:
  RealTimeFeeder(tw::AsfStreamSink& sink, const tw::AsfFileFraming& asf)
      : thread_([this, &sink, &asf] { Feed(sink, asf); }) {}
  ~RealTimeFeeder() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Feed(tw::AsfStreamSink& sink, const tw::AsfFileFraming& asf) {
    using Clock = std::chrono::steady_clock;
    const auto& packets = asf.packets();
    const qint64 step = packets.size() > 1 ? packets[1].sendTimeMs - packets[0].sendTimeMs : 200;
    const qint64 span = packets.back().sendTimeMs - packets.front().sendTimeMs + step;
    sink.StartSession(asf.LiveHeader(), asf.packetSize(), asf.bitsPerSecond());
    const auto start = Clock::now();
    for (std::size_t i = 0; !stop_; ++i) {
      const auto& packet = packets[i % packets.size()];
      const qint64 sendTime =
          packet.sendTimeMs - packets.front().sendTimeMs + qint64(i / packets.size()) * span;
      const auto due = start + std::chrono::milliseconds(sendTime);
      while (!stop_ && Clock::now() < due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sink.Packet(packet.bytes, sendTime);
    }
    sink.EndSession();
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption portOption(u"port"_s, u"Port to serve on."_s, u"port"_s, u"18620"_s);
  const QCommandLineOption maxOption(u"max-clients"_s, u"Listener limit (0 = default)."_s, u"n"_s,
                                     u"0"_s);
  const QCommandLineOption secondsOption(u"seconds"_s, u"Stop after this long (0 = on signal)."_s,
                                         u"s"_s, u"0"_s);
  const QCommandLineOption asfOption(u"asf"_s, u"ASF file to serve (else made by ffmpeg)."_s,
                                     u"file"_s);
  parser.addOptions({portOption, maxOption, secondsOption, asfOption});
  parser.addHelpOption();
  parser.process(app);

  QTemporaryDir dir;
  QString path = parser.value(asfOption);
  if (path.isEmpty()) {
    path = dir.filePath(u"tone.asf"_s);
    if (!MakeStream(path)) {
      return Fail(u"ffmpeg could not make the stream"_s);
    }
  }
  tw::AsfFileFraming asf;
  if (const tw::Result loaded = asf.Load(path); !loaded) {
    return Fail(loaded.error());
  }

  tw::StreamServer server;
  int peak = 0;
  int connects = 0;
  int disconnects = 0;
  QObject::connect(&server, &tw::StreamServer::ListenerConnected, [&] {
    ++connects;
    peak = std::max(peak, server.ClientCount());
  });
  QObject::connect(&server, &tw::StreamServer::ListenerDisconnected, [&] { ++disconnects; });
  QObject::connect(&server, &tw::StreamServer::Failed, [&](const QString& text) {
    Fail(text);
    app.exit(1);
  });
  const tw::Result started =
      server.Start(quint16(parser.value(portOption).toUInt()), parser.value(maxOption).toInt());
  if (!started) {
    return Fail(started.error());
  }
  int code = 0;
  {
    RealTimeFeeder feeder(server, asf);
    tw::SignalWatcher watcher;
    QObject::connect(&watcher, &tw::SignalWatcher::TerminationRequested, &app, [&] { app.quit(); });
    if (const int seconds = parser.value(secondsOption).toInt(); seconds > 0) {
      QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
    }
    QTextStream(stdout) << "ready port=" << server.Port()
                        << " pid=" << QCoreApplication::applicationPid() << Qt::endl;
    code = app.exec();
  }
  server.Stop();
  QTextStream(stdout) << "served: listeners connected " << connects << ", disconnected "
                      << disconnects << ", peak " << peak << ", sink calls dropped "
                      << server.DroppedSinkCalls() << Qt::endl;
  return code;
}
