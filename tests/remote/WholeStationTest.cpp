#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>

#include "platform/text/LineFile.h"
#include "support/OscarPeer.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

QString Tone(const QString& dir, const QString& name, int hz, const QString& title) {
  const QString path = dir + u'/' + name;
  QProcess p;
  p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                        u"sine=frequency=%1:duration=60"_s.arg(hz), u"-metadata"_s,
                        u"title="_s + title, u"-y"_s, path});
  p.waitForFinished(60000);
  return path;
}

QByteArray Ucs2(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  return out;
}

// What a new player hears first on the service port: the now-playing record.
QByteArray ServiceGreeting(int port) {
  QTcpSocket s;
  s.connectToHost(u"127.0.0.1"_s, quint16(port));
  QByteArray got;
  test::WaitUntil(
      [&] {
        got += s.readAll();
        return got.contains("Title");
      },
      10000);
  return got;
}

// The whole program as the operator sets it up: installation.ini names the log-in server, the
// account and the administrator are in options.ini, and --remote-control switches it on. The
// administrator's messages then fill the playlist, start the broadcast (heard by ffmpeg),
// move to the next track and get the help reply.
TEST(WholeStation, AdministratorDrivesAHeadlessStation) {
  QTemporaryDir home;
  const QString a = Tone(home.path(), u"a.mp3"_s, 440, u"Title A"_s);
  const QString b = Tone(home.path(), u"b.mp3"_s, 660, u"Title B"_s);
  test::OscarPeer peer(u"100001"_s, u"secret1"_s);
  peer.refuseMd5 = true;  // MD5 then XOR, as LoginMethod says
  const int radioPort = test::FreePort();
  const int servicePort = test::FreePort();
  ASSERT_TRUE(LineFile::Write(home.path() + u"/options.ini"_s,
                              {u"[Radio]"_s, u"Port=%1"_s.arg(radioPort), u"[ICQ]"_s,
                               u"UIN=100001"_s, u"Password=secret1"_s, u"AdminUIN=200002"_s})
                  .ok());
  ASSERT_TRUE(LineFile::Write(home.path() + u"/installation.ini"_s,
                              {u"[Remote]"_s, u"Host=127.0.0.1"_s,
                               u"Port=%1"_s.arg(peer.AuthPort()), u"LoginMethod=md5,xor"_s})
                  .ok());
  QProcess station;
  station.start(
      QString::fromUtf8(TW_BINARY_DIR "/tonwell-station"),
      {u"--headless"_s, u"--remote-control"_s, u"--home"_s, home.path(), u"--chat-port"_s,
       QString::number(test::FreePort()), u"--service-port"_s, QString::number(servicePort)});
  ASSERT_TRUE(station.waitForStarted(10000));
  ASSERT_TRUE(test::WaitUntil([&] { return peer.Online(); }, 60000))
      << station.readAllStandardError().toStdString();
  EXPECT_EQ(peer.events.mid(0, 2), (QStringList{u"refused"_s, u"xor"_s}));

  peer.PushMessage(u"200002"_s, 0, "add " + a.toLocal8Bit());
  peer.PushMessage(u"200002"_s, 0, "add " + b.toLocal8Bit());
  peer.PushMessage(u"200002"_s, 0, "help");
  ASSERT_TRUE(test::WaitUntil([&] { return peer.sent.size() == 1; }, 20000));
  EXPECT_EQ(peer.sent[0].text,
            Ucs2(u"Вызов справки: help\nСтарт радио: start\nОстановить радио: stop\n"
                 u"Следующий трек: next\nПредыдущий трек: prev\nОтправить на FTP: ftp\n"
                 u"Загрузить Playlist: playlist\nДобавить файл: add"_s));

  peer.PushMessage(u"200002"_s, 0, "start");
  QProcess player;
  player.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-i"_s, u"mmsh://127.0.0.1:%1/"_s.arg(radioPort),
                             u"-t"_s, u"5"_s, u"-f"_s, u"null"_s, u"-"_s});
  // The station may take a moment to open the port: ffmpeg is asked again until it hears.
  for (int attempt = 0; attempt < 10; ++attempt) {
    ASSERT_TRUE(test::WaitUntil([&] { return player.state() == QProcess::NotRunning; }, 60000));
    if (player.exitCode() == 0) {
      break;
    }
    test::WaitUntil([] { return false; }, 300);
    player.start();
  }
  const QString log = QString::fromUtf8(player.readAllStandardError());
  EXPECT_EQ(player.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(u"wmav2"_s)) << log.toStdString();
  EXPECT_TRUE(ServiceGreeting(servicePort).contains("Title A"));

  peer.PushMessage(u"200002"_s, 0, "next");
  EXPECT_TRUE(
      test::WaitUntil([&] { return ServiceGreeting(servicePort).contains("Title B"); }, 20000));

  ::kill(pid_t(station.processId()), SIGTERM);
  ASSERT_TRUE(station.waitForFinished(30000));
  EXPECT_EQ(station.exitCode(), 0);
  const QStringList report = LineFile::Read(home.path() + u"/report.txt"_s).value_or(QStringList());
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const QString& line) {
    return line.endsWith(u"ICQ: Подключено"_s);
  })) << report.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tw
