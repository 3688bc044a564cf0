#include <QDir>
#include <QTcpServer>
#include <QTimer>

#include "platform/text/LineFile.h"
#include "publication/BareRecord.h"
#include "publication/PublicationFixture.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

constexpr char kUrlRecord[] = "mms://10.0.0.5:1620\r\nURL\r\n";

void Choose(StationSettings& settings, PublicationAccount account) {
  auto& c = settings.Connection;
  c.FTPDefault.Set(account == PublicationAccount::Default);
  c.FTPOld.Set(account == PublicationAccount::Old);
  c.FTPUser.Set(account == PublicationAccount::File);
}

class PublishAddressTest : public PublicationFixture {};

// Every account and every pair of files sends exactly one file, with the record's bytes, to
// the path of that account; then the report line and PublishedIP.
TEST_F(PublishAddressTest, EachAccountAndFileChoiceUploadsOneFileToItsPath) {
  struct Case {
    PublicationAccount account;
    bool playerFile;
    bool marker;
    const char16_t* path;  // on the server, from its root; "ID" is the station identifier
  };
  const Case cases[] = {
      {PublicationAccount::Default, false, false, u"/def/site/www/files/Sonvale/ID.dat"},
      {PublicationAccount::Default, false, true, u"/def/site/www/files/Sonvale/radio.dat"},
      {PublicationAccount::Default, true, true, u"/def/site/www/files/Sonvale/ID.dat"},
      {PublicationAccount::Old, false, false, u"/old/ID.dat"},
      {PublicationAccount::Old, false, true, u"/old/radio.dat"},
      {PublicationAccount::Old, true, true, u"/old/ID.dat"},
      {PublicationAccount::File, false, true, u"/file/ID.dat"},
      {PublicationAccount::File, true, false, u"/file/ID.dat"},
  };
  MakeFacets();
  ASSERT_TRUE(LineFile::Write(Path(u"ftp.txt"_s), {u"127.0.0.1"_s, QString::number(ftp_.Port()),
                                                   u"file"_s, u"filepw"_s})
                  .ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.path).toStdString() + (c.playerFile ? " player" : "") +
                 (c.marker ? " marker" : ""));
    for (const QString& file : ftp_.Files().keys()) {
      QFile::remove(ftp_.Root() + file);
    }
    QFile::remove(Path(u"sonvale.ini"_s));
    QFile::remove(Path(u"123456789.dat"_s));
    if (c.playerFile) {
      ASSERT_TRUE(LineFile::Write(Path(u"sonvale.ini"_s), {u"UserStation"_s, u"4242"_s}).ok());
    }
    if (c.marker) {
      WriteBytes(Path(u"123456789.dat"_s), "");
    }
    Choose(Settings(), c.account);
    Pub().PublishedIP.Set(u"127.0.0.1"_s);
    Report().Clear();

    ASSERT_TRUE(Publish()) << FailureTexts().join(u'\n').toStdString();
    const QMap<QString, QByteArray> files = ftp_.Files();
    const QString expected = QString::fromUtf16(c.path).replace(u"ID"_s, StationId());
    ASSERT_EQ(files.keys(), QStringList{expected});
    EXPECT_EQ(files.first(), QByteArray(kUrlRecord));
    EXPECT_EQ(ReadBytes(Path(u"mystation.txt"_s)), QByteArray(kUrlRecord));
    EXPECT_EQ(ReportLines(), QStringList{u"Отправка на FTP: mms://10.0.0.5:1620"_s});
    EXPECT_EQ(Pub().PublishedIP.Get(), u"10.0.0.5"_s);
    if (c.playerFile) {
      EXPECT_EQ(Profile().GenreName.Get(), u"4242"_s);
    }
  }
  EXPECT_TRUE(FailureTexts().isEmpty());
}

// The upload replaces a file of that name; the notice texts come from their own fields.
TEST_F(PublishAddressTest, ContentChoicesAndTheFailureNotice) {
  MakeFacets();
  const QString remote = ftp_.Root() + u"/def/site/www/files/Sonvale/"_s + StationId() + u".dat"_s;
  WriteBytes(remote, QByteArray(200, 'x'));
  PublicationOptions& options = Pub().Options;
  options.MessageText.Set(u"сообщение"_s);
  options.RedirectText.Set(u"перенаправление"_s);
  options.Content.Set(int(RecordContent::Redirect));
  ASSERT_TRUE(Publish());
  EXPECT_EQ(LineFile::Split(ReadBytes(remote)),
            (QStringList{u"mms://10.0.0.5:1620"_s, u"RDR"_s, u"перенаправление"_s}));
  EXPECT_TRUE(ReadBytes(remote).endsWith("\r\n"));

  options.Content.Set(int(RecordContent::Message));
  Pub().PublishFailureNotice();
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_TRUE(finished_.back().second);
  EXPECT_EQ(LineFile::Split(ReadBytes(remote)),
            (QStringList{u"mms://10.0.0.5:1620"_s, u"MSG"_s,
                         QString::fromUtf16(PublicationOptions::kFailureText)}));
  EXPECT_EQ(options.Content.Get(), int(RecordContent::Url));
  ASSERT_TRUE(Publish());
  EXPECT_EQ(ReadBytes(remote), QByteArray(kUrlRecord));
}

// A refused log-in, a refused connection and a server that never answers: the error is shown
// (never the password), no report line, PublishedIP stays, and the station keeps serving
// events meanwhile.
TEST_F(PublishAddressTest, FailuresShowTheErrorAndChangeNothing) {
  QTcpServer silent;  // takes the connection, never says a word
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  struct Case {
    const char* name;
    QString port;
    QString password;
    const char16_t* expected;  // a piece of the error text
  };
  const Case cases[] = {
      {"login refused", QString::number(ftp_.Port()), u"wrong-secret"_s, u"Login denied"},
      {"connection refused", QString::number(FreePort()), u"filepw"_s, u"connect"},
      {"silent server", QString::number(silent.serverPort()), u"filepw"_s, u"imeout"},
  };
  MakeFacets();
  Choose(Settings(), PublicationAccount::File);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_.calls.clear();
    Report().Clear();
    ASSERT_TRUE(
        LineFile::Write(Path(u"ftp.txt"_s), {u"127.0.0.1"_s, c.port, u"file"_s, c.password}).ok());
    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    EXPECT_FALSE(Publish());
    const QStringList errors = FailureTexts();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf16(c.expected))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(c.password));
    EXPECT_TRUE(ReportLines().isEmpty());
    EXPECT_EQ(Pub().PublishedIP.Get(), u"127.0.0.1"_s);
    EXPECT_EQ(ReadBytes(Path(u"mystation.txt"_s)), QByteArray(kUrlRecord));
    if (QString::fromLatin1(c.name) == u"silent server"_s) {
      EXPECT_GT(ticks, 20);  // four seconds of waiting, and the timer went on
    }
  }
  EXPECT_TRUE(ftp_.Files().isEmpty());
}

// Short account and player files end the publication at their step with a message naming the
// file; an installation without the default host names installation.ini.
TEST_F(PublishAddressTest, IncompleteFilesNameWhatTheyLack) {
  MakeFacets();
  Choose(Settings(), PublicationAccount::File);
  ASSERT_TRUE(LineFile::Write(Path(u"ftp.txt"_s), {u"127.0.0.1"_s, u"21"_s, u"file"_s}).ok());
  EXPECT_FALSE(Publish());
  ASSERT_EQ(FailureTexts().size(), 1);
  EXPECT_TRUE(FailureTexts()[0].contains(u"ftp.txt"_s));
  EXPECT_FALSE(QFile::exists(Path(u"mystation.txt"_s)));  // step 1 comes before the record

  prompt_.calls.clear();
  Choose(Settings(), PublicationAccount::Default);
  ASSERT_TRUE(LineFile::Write(Path(u"sonvale.ini"_s), {u"UserStation"_s}).ok());
  EXPECT_FALSE(Publish());
  ASSERT_EQ(FailureTexts().size(), 1);
  EXPECT_TRUE(FailureTexts()[0].contains(u"sonvale.ini"_s));
  EXPECT_EQ(ReadBytes(Path(u"mystation.txt"_s)), QByteArray(kUrlRecord));
  EXPECT_TRUE(ftp_.Files().isEmpty());
}

TEST_F(PublishAddressTest, AnInstallationWithoutTheHostSaysSo) {
  MakeFacets({u"DefaultHost="_s});
  EXPECT_FALSE(Publish());
  ASSERT_EQ(FailureTexts().size(), 1);
  EXPECT_TRUE(FailureTexts()[0].contains(u"installation.ini"_s));
  EXPECT_TRUE(FailureTexts()[0].contains(u"DefaultHost"_s));

  // The start of the broadcast does not stop at a dialog for it: the report says so.
  Settings().General.SendInfoFTP.Set(true);
  Pub().PublishAtStart();
  EXPECT_EQ(FailureTexts().size(), 1);
  const QStringList lines = Report().Lines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.back().contains(u"DefaultHost"_s)) << lines.back().toStdString();
}

// The start of the broadcast publishes only with SendInfoFTP and outside local mode; else the
// bare record it wrote before stays.
TEST_F(PublishAddressTest, TheStartPublishesOnlyWhenSoSet) {
  struct Case {
    bool sendInfo;
    bool local;
    bool uploads;
  };
  const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  MakeFacets();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sendInfo << c.local);
    for (const QString& file : ftp_.Files().keys()) {
      QFile::remove(ftp_.Root() + file);
    }
    ASSERT_TRUE(
        BareRecord::WriteBareRecord(dir_.path(), QString::fromUtf16(kAddress), u"1620"_s).ok());
    Settings().General.SendInfoFTP.Set(c.sendInfo);
    Settings().Radio.LocalMode.Set(c.local);
    const size_t before = finished_.size();
    Pub().PublishAtStart();
    EXPECT_EQ(WaitFinished(before + 1, c.uploads ? 15000 : 300), c.uploads);
    EXPECT_EQ(ftp_.Files().size(), c.uploads ? 1 : 0);
    EXPECT_EQ(ReadBytes(Path(u"mystation.txt"_s)),
              QByteArray(c.uploads ? kUrlRecord : "mms://10.0.0.5:1620\r\n"));
  }
}

// Triggers that come during a publication wait for it; those of one kind become one.
TEST_F(PublishAddressTest, TriggersWaitAndMerge) {
  MakeFacets();
  Pub().PublishAddress();
  Pub().PublishAddress();
  Pub().PublishFailureNotice();
  Pub().PublishAddress();
  Pub().PublishFailureNotice();
  EXPECT_TRUE(Pub().Running());
  EXPECT_EQ(Pub().Waiting(), 2);
  ASSERT_TRUE(WaitFinished(3));
  EXPECT_FALSE(WaitFinished(4, 500));
  ASSERT_EQ(finished_.size(), 3u);
  EXPECT_EQ(finished_[0].first, Publication::Job::Publish);
  EXPECT_EQ(finished_[1].first, Publication::Job::Publish);
  EXPECT_EQ(finished_[2].first, Publication::Job::FailureNotice);
  EXPECT_EQ(ReportLines().filter(u"Отправка на FTP"_s).size(), 3);
}

}  // namespace
}  // namespace tw::test
