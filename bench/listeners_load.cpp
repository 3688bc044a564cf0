// Load of the listener servers: N players, each with a chat connection (greeted with
// "#STP1", identified with "#USR", answered with the contact list) and a service connection
// (answered with "@COUNT" and the now-playing record, "@COUNT" going to every service
// connection at each arrival), all held open. Reports the time until every player is in, the
// station's resident memory per player, one ping tick over all rows, and one "#DUSR" round
// to all the others.
//
//   bench_listeners_load [players]          (default 5000; the players run in a child)
//
// The players run in a child process of this program, so the figures are the station's own.
// The process starts as the station binary does (src/main.cpp): Qt's own event dispatcher
// (QT_NO_GLIB), the station's application name, the descriptor limit raised to the hard limit
// (the station's start-up does it; here it comes first, so the players' child has it too), the
// I/O threads from the installation settings (the station makes them). A player the station
// turns away (its admission limits leave a third of the descriptors to the stream's listeners)
// is counted as refused. Ends with "RESULT players_kib ours=<KiB per admitted player>".

#include <malloc.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "chat/ListenerServers.h"
#include "platform/system/DescriptorLimit.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

using namespace tw;

namespace {

// Connections a player process has in its handshake at once, so the accept queue never
// overflows into SYN retries.
constexpr int kInFlight = 256;

long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
  }
  return -1;
}

// ---- the players' side (child process) ----

struct PlayerSide {
  quint16 chatPort = 0;
  quint16 servicePort = 0;
  int players = 0;
  int started = 0;
  int done = 0;
  int refused = 0;  // closed by the station before the player was in
  int dusrSeen = 0;
  bool ready = false;
  struct One {
    QTcpSocket chat;
    QTcpSocket service;
    QByteArray chatSeen;
    bool identified = false;
    bool serviced = false;
    bool sawDusr = false;
    bool refused = false;
  };
  std::vector<std::unique_ptr<One>> all;

  void StartNext() {
    while (started < players && started - done < kInFlight) {
      const int i = started++;
      One& p = *all[i];
      QObject::connect(&p.chat, &QTcpSocket::readyRead, [this, &p, i] { OnChat(p, i); });
      QObject::connect(&p.service, &QTcpSocket::readyRead, [this, &p] { OnService(p); });
      QObject::connect(&p.chat, &QTcpSocket::disconnected, [this, &p] { OnRefused(p); });
      QObject::connect(&p.chat, &QTcpSocket::errorOccurred, [this, &p] { OnRefused(p); });
      p.chat.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), chatPort);
    }
  }
  void OnChat(One& p, int i) {
    const QByteArray bytes = p.chat.readAll();
    if (ready) {
      if (!p.sawDusr && bytes.contains("#DUSR")) {
        p.sawDusr = true;
        if (++dusrSeen == players - refused - 1) {
          std::printf("dusr\n");
          std::fflush(stdout);
        }
      }
      return;
    }
    p.chatSeen += bytes;
    if (!p.identified && p.chatSeen.startsWith("#STP1") && !p.chatSeen.contains("#USR")) {
      p.chatSeen = "#USR";  // sent
      p.chat.write("#USR0.6.4|player" + QByteArray::number(i) + "|FF0000|");
    }
    if (!p.identified && p.chatSeen.contains("#00CL")) {
      p.identified = true;
      p.chatSeen.clear();
      p.service.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), servicePort);
    }
  }
  void OnService(One& p) {
    const QByteArray bytes = p.service.readAll();
    if (!p.serviced && bytes.contains("#ID3")) {
      p.serviced = true;
      ++done;
      Settled();
    }
  }
  void OnRefused(One& p) {
    if (p.serviced || p.refused) {
      return;
    }
    p.refused = true;
    ++refused;
    ++done;
    Settled();
  }
  void Settled() {
    if (done == players) {
      ready = true;
      std::printf("ready %d\n", refused);
      std::fflush(stdout);
    } else {
      StartNext();
    }
  }
};

int RunPlayers(quint16 chatPort, quint16 servicePort, int players) {
  PlayerSide side;
  side.chatPort = chatPort;
  side.servicePort = servicePort;
  side.players = players;
  for (int i = 0; i < players; ++i) {
    side.all.push_back(std::make_unique<PlayerSide::One>());
  }
  side.StartNext();
  return QCoreApplication::exec();
}

// ---- the station's side ----

int RunStation(int players) {
  QTemporaryDir dir;
  HeadlessPrompt prompt;
  StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + QStringLiteral("/keys");
  options.headless = true;
  options.chatPort = 0;
  options.servicePort = 0;
  Station station(options, prompt);
  station.Start();
  // TW_BENCH_NO_COUNT=1 leaves "@COUNT" out, to tell its share of the cost.
  if (qEnvironmentVariableIntValue("TW_BENCH_NO_COUNT") == 1) {
    station.Settings().General.SendCountUsers.Set(false);
  }
  if (!station.Listeners().OpenListenerServers()) {
    return 1;
  }
  ListenerServers& listeners = station.Listeners();
  const long rssBefore = ResidentKiB();

  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  qint64 readyMs = -1;
  qint64 dusrSendUs = -1;
  qint64 dusrDeliveredMs = -1;
  qint64 dusrStart = 0;
  long rssReady = -1;
  long rssTrimmed = -1;
  int rowsReady = 0;
  int refused = 0;
  qint64 tickUs = -1;
  QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
    while (child.canReadLine()) {
      const QByteArray line = child.readLine().trimmed();
      if (line.startsWith("ready")) {
        refused = line.mid(5).trimmed().toInt();
        readyMs = clock.elapsed();
        rssReady = ResidentKiB();
        malloc_trim(0);  // what the heap holds beyond the live objects goes back
        rssTrimmed = ResidentKiB();
        rowsReady = listeners.List().Count();
        const qint64 tickStart = clock.nsecsElapsed();
        listeners.PingTick();
        tickUs = (clock.nsecsElapsed() - tickStart) / 1000;
        // One departure: "#DUSR" to every other chat connection.
        dusrStart = clock.nsecsElapsed();
        listeners.Chat().CloseConnection(*listeners.Chat().Connections().front());
        dusrSendUs = (clock.nsecsElapsed() - dusrStart) / 1000;
      } else if (line == "dusr") {
        dusrDeliveredMs = (clock.nsecsElapsed() - dusrStart) / 1000000;
        child.kill();
        QCoreApplication::exit(0);
      }
    }
  });
  QObject::connect(&child, &QProcess::finished, [&] { QCoreApplication::exit(0); });
  QTimer::singleShot(600000, [] { QCoreApplication::exit(2); });  // never hang
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--players"), QString::number(listeners.Chat().BoundPort()),
               QString::number(listeners.Service().BoundPort()), QString::number(players)});
  const int rc = QCoreApplication::exec();
  child.waitForFinished(5000);

  const int admitted = players - refused;
  std::printf(
      "players:                         %d (chat + service connection each), %d admitted, "
      "%d refused\n",
      players, admitted, refused);
  std::printf("descriptor limit:                %ld (soft, raised to the hard limit)\n",
              DescriptorLimit::Soft());
  std::printf("rows in the listener list:       %d\n", rowsReady);
  std::printf("time until all are in:           %lld ms\n", static_cast<long long>(readyMs));
  std::printf("station resident memory:         %ld KiB before, %ld KiB with all players\n",
              rssBefore, rssReady);
  double perPlayer = -1;
  if (admitted > 0 && rssReady > 0) {
    perPlayer = static_cast<double>(rssReady - rssBefore) / admitted;
    std::printf("per player:                      %.1f KiB (%.1f KiB after malloc_trim)\n",
                perPlayer, static_cast<double>(rssTrimmed - rssBefore) / admitted);
  }
  std::printf("one ping tick over every row:     %lld us\n", static_cast<long long>(tickUs));
  std::printf("one \"#DUSR\" round, station side: %lld us\n", static_cast<long long>(dusrSendUs));
  std::printf("one \"#DUSR\" round, delivered:    %lld ms\n",
              static_cast<long long>(dusrDeliveredMs));
  if (perPlayer >= 0) {
    std::printf("RESULT players_kib ours=%.1f\n", perPlayer);
    std::printf("RESULT players_admitted ours=%d\n", admitted);
    std::printf("RESULT players_ready_ms ours=%lld\n", static_cast<long long>(readyMs));
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // The event dispatcher the station itself runs on (see src/main.cpp), for both sides.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }
  // Every player holds two descriptors here and two in the players' child: all the system grants.
  DescriptorLimit::RaiseToHard();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tonwell-station"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QStringLiteral("--players")) {
    return RunPlayers(static_cast<quint16>(args[2].toUInt()),
                      static_cast<quint16>(args[3].toUInt()), args[4].toInt());
  }
  const int players = args.size() > 1 ? args[1].toInt() : 5000;
  return RunStation(players);
}
