// The station's chat relay under load, as the chat benchmark drives it: a headless station
// in a temporary folder with its chat port (and the service port after it) open, chat and
// HTML on, relaying every "#M" to every chat connection and showing it in the chat view.
// Prints "ready PORT" once the port listens, and at the end the messages it relayed and the
// length of the chat view. Ends on SIGINT or SIGTERM.
//
// Usage: bench_chat_relay [--port N] [--io-threads N]
//   (port default 17621, the service port is N + 1; I/O threads default: the station's own)

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "chat/ChatRelay.h"
#include "chat/ListenerServers.h"
#include "platform/system/SignalWatcher.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
  // The event dispatcher the station itself runs on (see src/main.cpp).
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  int port = 17621;
  int ioThreads = 0;
  for (int i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == u"--port"_s) {
      port = args[i + 1].toInt();
    } else if (args[i] == u"--io-threads"_s) {
      ioThreads = args[i + 1].toInt();
    }
  }
  QTemporaryDir dir;
  if (ioThreads > 0) {  // as an operator sets it, in the station folder's installation.ini
    QFile ini(dir.path() + u"/installation.ini"_s);
    if (ini.open(QIODevice::WriteOnly)) {
      ini.write("[Station]\r\nIoThreads=" + QByteArray::number(ioThreads) + "\r\n");
    }
  }
  tw::StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + u"/keys"_s;
  options.headless = true;
  options.chatPort = port;
  options.servicePort = port + 1;
  tw::HeadlessPrompt prompt;
  tw::Station station(options, prompt);
  station.Start();
  // No ping supervision: the load client sends no "#PING" on a service connection.
  station.Listeners().Options.PingEnabled.Set(false);
  if (const tw::Result r = station.Listeners().OpenListenerServers(); !r) {
    std::fprintf(stderr, "chat_relay: %s\n", r.error().toUtf8().constData());
    return 1;
  }
  station.Listeners().TimerPing.stop();
  std::printf("ready %d\n", port);
  std::fflush(stdout);

  tw::SignalWatcher watcher;
  QObject::connect(&watcher, &tw::SignalWatcher::TerminationRequested, &app,
                   &QCoreApplication::quit);
  const int rc = app.exec();
  std::printf("relayed=%d view_lines=%lld connections=%d\n", station.Stats().ChatMessageCount,
              static_cast<long long>(station.Relay().ChatView().size()),
              station.Listeners().Chat().ConnectionCount());
  station.Listeners().CloseListenerServers();
  return rc;
}
