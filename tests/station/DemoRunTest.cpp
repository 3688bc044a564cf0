#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>

#include "platform/ini/IniFile.h"
#include "platform/text/LineFile.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::FreePort;

// The whole program as a newcomer runs it: --demo in an empty folder brings up a station whose
// stream a real player decodes.
TEST(DemoRun, EmptyFolderBecomesAStationThatFfmpegHears) {
  QTemporaryDir home;
  const int radioPort = FreePort();
  ASSERT_TRUE(
      LineFile::Write(home.path() + u"/options.ini"_s, {u"[Radio]"_s, u"Port=%1"_s.arg(radioPort)})
          .ok());
  QProcess station;
  station.setProcessChannelMode(QProcess::SeparateChannels);
  station.start(QString::fromUtf8(TW_BINARY_DIR "/tonwell-station"),
                {u"--headless"_s, u"--demo"_s, u"--home"_s, home.path(), u"--chat-port"_s,
                 QString::number(FreePort()), u"--service-port"_s, QString::number(FreePort())});
  ASSERT_TRUE(station.waitForStarted(10000));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return station.state() != QProcess::Running || station.canReadLine(); }, 60000));
  ASSERT_EQ(station.state(), QProcess::Running) << station.readAllStandardError().toStdString();

  QProcess player;
  player.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-i"_s, u"mmsh://127.0.0.1:%1/"_s.arg(radioPort),
                             u"-t"_s, u"10"_s, u"-f"_s, u"null"_s, u"-"_s});
  ASSERT_TRUE(player.waitForFinished(60000));
  const QString log = QString::fromUtf8(player.readAllStandardError());
  EXPECT_EQ(player.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(u"wmav2"_s)) << log.toStdString();
  // ffmpeg's last progress line: ten seconds decoded.
  EXPECT_TRUE(log.contains(u"time=00:00:10"_s) || log.contains(u"time=00:00:09.9"_s))
      << log.toStdString();

  ::kill(pid_t(station.processId()), SIGTERM);
  ASSERT_TRUE(station.waitForFinished(30000));
  EXPECT_EQ(station.exitCode(), 0);
  EXPECT_EQ(QDir(home.path() + u"/demo"_s).entryList(QDir::Files).size(), 3);
  const QStringList mystation =
      LineFile::Read(home.path() + u"/mystation.txt"_s).value_or(QStringList());
  ASSERT_EQ(mystation.size(), 1);
  EXPECT_TRUE(mystation[0].startsWith(u"mms://"_s));
  EXPECT_TRUE(mystation[0].endsWith(u":%1"_s.arg(radioPort)));
  // The demo's repeat lasts for the demo run: a later normal start does not repeat.
  IniFile options(home.path() + u"/options.ini"_s);
  ASSERT_TRUE(options.Load());
  EXPECT_FALSE(options.ReadBool(u"General", u"RepeateRadio", true));
}

}  // namespace
}  // namespace tw
