// Runs the radio on a list of audio files, as the station does, so that players can be
// pointed at it by hand or by a script: `ffplay mmsh://127.0.0.1:1620/`, `cvlc
// mms://127.0.0.1:1620`, `mpv mms://127.0.0.1:1620`. Prints each event; ends when the list
// has played or on Ctrl+C.
//
// Usage: bench_broadcast_driver [--port N] [--bitrate KBITS] FILE...

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "broadcast/Broadcast.h"
#include "platform/system/SignalWatcher.h"
#include "stream/RadioPortOutput.h"
#include "support/LockedPlayerList.h"

using namespace Qt::StringLiterals;

namespace {

void Print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int port = 1620;
  int bitrate = 128;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == u"--port"_s && i + 1 < args.size()) {
      port = args[++i].toInt();
    } else if (args[i] == u"--bitrate"_s && i + 1 < args.size()) {
      bitrate = args[++i].toInt();
    } else {
      files << args[i];
    }
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: %s [--port N] [--bitrate KBITS] FILE...\n", argv[0]);
    return 2;
  }

  tw::LockedPlayerList list(files);
  tw::RadioPortOutput output;
  tw::Broadcast radio(list, output);
  radio.Settings().port = port;
  radio.Settings().bitrate = bitrate;
  radio.Settings().attributes.artist = u"Tonwell Station"_s;
  radio.Settings().attributes.title = u"Test broadcast"_s;
  QObject::connect(&radio, &tw::Broadcast::PlayItemChanged,
                   [&](int i) { Print(u"item %1: %2"_s.arg(i).arg(list.Path(i))); });
  QObject::connect(&radio, &tw::Broadcast::ListenerConnected,
                   [](const QString& a) { Print(u"listener connected "_s + a); });
  QObject::connect(&radio, &tw::Broadcast::ListenerDisconnected,
                   [](const QString& a) { Print(u"listener disconnected "_s + a); });
  QObject::connect(&radio, &tw::Broadcast::ThreadError,
                   [](const QString& m) { Print(u"error "_s + m); });
  QObject::connect(&radio, &tw::Broadcast::Done, [&] {
    Print(u"done"_s);
    app.quit();
  });

  tw::SignalWatcher watcher;
  QObject::connect(&watcher, &tw::SignalWatcher::TerminationRequested, [&] { radio.Stop(); });

  const tw::Result r = radio.Run();
  if (!r) {
    Print(u"run: "_s + r.error());
    return 1;
  }
  Print(u"on air: mms://127.0.0.1:%1 (mmsh:// for FFmpeg)"_s.arg(output.Port()));
  return app.exec();
}
