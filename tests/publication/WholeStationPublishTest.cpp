#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "platform/text/LineFile.h"
#include "publication/FtpPeer.h"
#include "support/QtPrinters.h"
#include "support/RefusingPort.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// The program as an operator runs it: headless, starting the radio at once with the
// publication on, its default account on a local FTP server.
class WholeStationPublish : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcess tone;
    tone.start(u"ffmpeg"_s,
               {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"sine=frequency=440:duration=30"_s, u"-y"_s, home_.path() + u"/tone.mp3"_s});
    ASSERT_TRUE(tone.waitForFinished(60000));
    radioPort_ = FreePort();
    ASSERT_TRUE(LineFile::Write(home_.path() + u"/options.ini"_s,
                                {u"[Radio]"_s, u"Port=%1"_s.arg(radioPort_), u"[General]"_s,
                                 u"ARPlayOnStart=1"_s, u"SendInfoFTP=1"_s, u"RepeateRadio=1"_s})
                    .ok());
    ASSERT_TRUE(
        LineFile::Write(home_.path() + u"/playlist.txt"_s, {home_.path() + u"/tone.mp3"_s}).ok());
    ASSERT_TRUE(WriteInstallation(ftp_.Port()));
    QDir(ftp_.Root()).mkpath(u"def/site/www/files/Sonvale"_s);
  }

  // The default account on the FTP server at ftpPort.
  bool WriteInstallation(int ftpPort) {
    return LineFile::Write(
               home_.path() + u"/installation.ini"_s,
               {u"[Publication]"_s, u"DefaultHost=127.0.0.1"_s, u"DefaultPort=%1"_s.arg(ftpPort),
                u"DefaultUser=def"_s, u"DefaultPassword=defpw"_s, u"SiteFolder=/site"_s})
        .ok();
  }

  // Kept apart from SetUp so that a test can change the surroundings first, such as stopping the
  // FTP server.
  void Start() {
    station_.start(QString::fromUtf8(TW_BINARY_DIR "/tonwell-station"),
                   {u"--headless"_s, u"--home"_s, home_.path(), u"--chat-port"_s,
                    QString::number(FreePort()), u"--service-port"_s, QString::number(FreePort())});
    ASSERT_TRUE(station_.waitForStarted(10000));
  }

  // Ends the station as SIGTERM does (every file saved) and returns its report.
  QStringList Stop() {
    ::kill(pid_t(station_.processId()), SIGTERM);
    // The report is read only after the process has ended, since its files are saved on the way
    // out.
    EXPECT_TRUE(station_.waitForFinished(30000));
    return LineFile::Read(home_.path() + u"/report.txt"_s).value_or(QStringList());
  }

  // ffmpeg reads two seconds of the stream.
  bool StreamPlays() {
    QProcess player;
    player.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-i"_s, u"mmsh://127.0.0.1:%1/"_s.arg(radioPort_),
                               u"-t"_s, u"2"_s, u"-f"_s, u"null"_s, u"-"_s});
    return player.waitForFinished(60000) && player.exitCode() == 0;
  }

  // Members are destroyed in reverse order: station_ ends its process before the server and the
  // home folder it uses go away.
  QTemporaryDir home_;
  FtpPeer ftp_{{u"def:defpw:def"_s}};
  QProcess station_;
  int radioPort_ = 0;
};

TEST_F(WholeStationPublish, TheStartPublishesTheRecord) {
  Start();
  const QString record = ftp_.Root() + u"/def/site/www/files/Sonvale/"_s;
  // The file is there from the upload's first moment: wait for its last line.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QStringList names = QDir(record).entryList(QDir::Files);
        return !names.isEmpty() && ReadBytes(record + names[0]).endsWith("URL\r\n");
      },
      60000))
      << station_.readAllStandardError().toStdString();
  const QStringList files = QDir(record).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].endsWith(u".dat"_s));
  EXPECT_NE(files[0], u"radio.dat"_s);
  const QByteArray bytes = ReadBytes(record + files[0]);
  const QStringList lines = LineFile::Split(bytes);
  ASSERT_EQ(lines.size(), 2) << bytes.toStdString();
  EXPECT_TRUE(lines[0].startsWith(u"mms://"_s));
  EXPECT_TRUE(lines[0].endsWith(u":%1"_s.arg(radioPort_)));
  EXPECT_EQ(lines[1], u"URL"_s);
  // Comparing the raw bytes adds what the split lines can't show: CRLF after both lines and
  // nothing behind them.
  EXPECT_EQ(bytes, lines[0].toLatin1() + "\r\nURL\r\n");
  EXPECT_TRUE(StreamPlays());
  const QStringList report = Stop();
  EXPECT_EQ(report.filter(u"Отправка на FTP: "_s + lines[0]).size(), 1)
      << report.join(u'\n').toStdString();
}

// The start's publication runs by itself: its failure is a report line, and no box (a headless
// station says each box on its error output) waits for an operator.
TEST_F(WholeStationPublish, AStoppedServerReportsTheFailureAndTheStreamPlays) {
  // Not the stopped server's own port: another test's server may take that one meanwhile.
  ftp_.Stop();
  const RefusingPort stopped;
  ASSERT_NE(stopped.Port(), 0);
  ASSERT_TRUE(WriteInstallation(stopped.Port()));
  station_.setProcessChannelMode(QProcess::SeparateChannels);
  Start();
  const QString reportFile = home_.path() + u"/report.txt"_s;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return LineFile::Read(reportFile)
            .value_or(QStringList())
            .join(u'\n')
            .contains(u"FTP 127.0.0.1"_s);
      },
      60000));
  EXPECT_TRUE(StreamPlays());
  const QStringList report = Stop();
  EXPECT_FALSE(station_.readAllStandardError().contains("Error: "));
  EXPECT_TRUE(report.filter(u"Отправка на FTP"_s).isEmpty());
  EXPECT_EQ(LineFile::Read(home_.path() + u"/mystation.txt"_s).value_or(QStringList()).size(), 2);
}

}  // namespace
}  // namespace tw::test
