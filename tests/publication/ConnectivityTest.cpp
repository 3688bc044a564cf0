#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "broadcast/NowPlaying.h"
#include "platform/text/LineFile.h"
#include "publication/Connectivity.h"
#include "publication/PublicationFixture.h"
#include "report/EventReport.h"
#include "station/Station.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// A web server on loopback that answers every request with one status line and remembers the
// request lines; it can go away and come back on the same port.
class LocalWeb : public QObject {
 public:
  explicit LocalWeb(QByteArray status = "200 OK") : status_(std::move(status)) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
          buffer_ += peer->readAll();
          if (!buffer_.contains("\r\n\r\n")) {
            return;
          }
          requests_ << QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n")));
          buffer_.clear();
          peer->write("HTTP/1.0 " + status_ + "\r\nContent-Length: 2\r\n\r\nok");
          peer->disconnectFromHost();
        });
        connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
      }
    });
  }
  bool Up(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
  void Down() { server_.close(); }
  quint16 Port() const { return server_.serverPort(); }
  const QStringList& Requests() const { return requests_; }

 private:
  QTcpServer server_;
  QByteArray status_;
  QByteArray buffer_;
  QStringList requests_;
};

class ConnectivityTest : public PublicationFixture {
 protected:
  void Playing(bool on) {
    parts_->radio.Status.Set(QString::fromUtf16(on ? NowPlaying::kPlaying : NowPlaying::kStopped));
  }
  size_t Count(Publication::Job job) const {
    return size_t(std::count_if(finished_.begin(), finished_.end(),
                                [job](const auto& f) { return f.first == job; }));
  }
  QString Record() const {
    return ftp_.Root() + u"/def/site/www/files/Sonvale/"_s + StationId() + u".dat"_s;
  }
};

// "Проверка изменений": only while playing, only after the address changed; a failed
// publication leaves PublishedIP, so the next tick tries again.
TEST_F(ConnectivityTest, ChangeCheckPublishesAChangedAddressWhilePlaying) {
  MakeFacets();
  QString address = u"10.0.0.5"_s;
  Pub().SetAddressLookup([&address] { return address; });
  Links().Method.Set(int(AddressCheckMethod::Changes));
  EXPECT_TRUE(Links().TimerCheckIP.isActive());
  EXPECT_EQ(Links().TimerCheckIP.interval(), Connectivity::kChangeCheckMs);

  Links().CheckIpTick();  // stopped: nothing, though the address is not the published one
  EXPECT_FALSE(Pub().Running());
  Playing(true);
  Links().CheckIpTick();
  ASSERT_TRUE(WaitFinished(1));
  EXPECT_EQ(Pub().PublishedIP.Get(), u"10.0.0.5"_s);
  Links().CheckIpTick();  // unchanged
  EXPECT_FALSE(Pub().Running());

  address = u"10.0.0.6"_s;
  Settings().Connection.FTPDefault.Set(false);
  Settings().Connection.FTPUser.Set(true);
  ASSERT_TRUE(LineFile::Write(Path(u"ftp.txt"_s),
                              {u"127.0.0.1"_s, QString::number(FreePort()), u"f"_s, u"p"_s})
                  .ok());
  Links().CheckIpTick();
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_FALSE(finished_.back().second);
  EXPECT_EQ(Pub().PublishedIP.Get(), u"10.0.0.5"_s);

  Settings().Connection.FTPUser.Set(false);
  Settings().Connection.FTPDefault.Set(true);
  Links().CheckIpTick();
  ASSERT_TRUE(WaitFinished(3));
  EXPECT_TRUE(finished_.back().second);
  EXPECT_EQ(Pub().PublishedIP.Get(), u"10.0.0.6"_s);
  EXPECT_EQ(ReadBytes(Record()), QByteArray("mms://10.0.0.6:1620\r\nURL\r\n"));
}

// "Загрузка страницы": the first result only sets the state; the link going and coming back
// shows OFF, then ON with one upload of the bare record named after GenreName.
TEST_F(ConnectivityTest, PageProbeUploadsOnceWhenTheLinkComesBack) {
  LocalWeb web;
  ASSERT_TRUE(web.Up());
  const quint16 port = web.Port();
  MakeFacets({u"CheckPage0=http://127.0.0.1:%1/"_s.arg(port)});
  ASSERT_TRUE(Publish());  // the reconnection upload uses the account this applied
  for (const QString& file : ftp_.Files().keys()) {
    QFile::remove(ftp_.Root() + file);
  }
  Pub().PublishedIP.Set(u"127.0.0.1"_s);
  Profile().GenreName.Set(u"Rock"_s);
  Links().SetProbeIntervalMs(3600000);  // the test probes by hand
  Links().Method.Set(int(AddressCheckMethod::PageLoad));
  EXPECT_FALSE(Links().TimerCheckIP.isActive());
  EXPECT_TRUE(Links().PageListEnabled.Get());
  auto probe = [&] {
    Links().ProbeNow();
    return WaitUntil([&] { return !Links().ProbeRunning(); });
  };
  ASSERT_TRUE(WaitUntil([&] { return !Links().ProbeRunning(); }));  // the first, on choosing
  ASSERT_TRUE(probe());
  EXPECT_EQ(Links().LinkState.Get(), u"OFF"_s);
  EXPECT_EQ(finished_.size(), 1u);

  web.Down();
  ASSERT_TRUE(probe());
  EXPECT_EQ(Links().LinkState.Get(), u"OFF"_s);
  ASSERT_TRUE(web.Up(port));
  ASSERT_TRUE(probe());
  EXPECT_EQ(Links().LinkState.Get(), u"ON"_s);
  ASSERT_TRUE(WaitFinished(2));
  ASSERT_TRUE(probe());
  EXPECT_FALSE(WaitFinished(3, 300));
  EXPECT_EQ(Count(Publication::Job::Reconnection), 1u);
  EXPECT_TRUE(finished_.back().second);
  ASSERT_EQ(ftp_.Files().keys(), QStringList{u"/def/site/www/files/Rock.dat"_s});
  EXPECT_EQ(ftp_.Files().first(), QByteArray("mms://10.0.0.5:1620\r\n"));
  EXPECT_EQ(ReadBytes(Path(u"mystation.txt"_s)), QByteArray("mms://10.0.0.5:1620\r\n"));
  EXPECT_EQ(Pub().PublishedIP.Get(), u"127.0.0.1"_s);
  EXPECT_EQ(web.Requests().size(), 4);  // two before the link went, two after it came back
}

// The upload when the link comes back runs in the background: a failure of it (no genre
// name to name the file after) is a report line, never a box.
TEST_F(ConnectivityTest, AFailingUploadWhenTheLinkComesBackOpensNoBox) {
  MakeFacets();
  ASSERT_TRUE(Publish());
  const size_t boxes = prompt_.calls.size();
  Profile().GenreName.Set(QString());
  Pub().UploadBareRecord();
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_EQ(finished_.back(), std::make_pair(Publication::Job::Reconnection, false));
  EXPECT_EQ(prompt_.calls.size(), boxes);
  const QString text = u"Запись не отправлена на FTP: \"\" не годится как имя файла."_s;
  EXPECT_TRUE(ReportLines().contains(text)) << ReportLines().join(u'\n').toStdString();
}

// Every publication that nobody at the window asked for reports its failure and opens no box;
// only the operator's own "Отправить на FTP" shows it, also when it waited merged with a
// check's.
TEST_F(ConnectivityTest, OnlyTheOperatorsOwnPublicationShowsItsFailureInABox) {
  struct Case {
    const char* trigger;
    std::function<void()> run;
    int boxes;
  };
  const Case cases[] = {
      {"address check tick",
       [this] {
         Links().Method.Set(int(AddressCheckMethod::Normal));
         Links().CheckIpTick();
         Links().Method.Set(int(AddressCheckMethod::None));
       },
       0},
      {"remote ftp command", [this] { static_cast<AddressPublisher&>(Pub()).PublishAddress(); }, 0},
      {"start of the broadcast",
       [this] {
         Settings().General.SendInfoFTP.Set(true);
         Pub().PublishAtStart();
       },
       0},
      {"failure notice", [this] { Pub().PublishFailureNotice(); }, 0},
      {"operator", [this] { Pub().PublishAddressForOperator(); }, 1},
      {"operator waiting with a check",
       [this] {
         Pub().PublishFailureNotice();  // runs first, so the two below wait together
         Pub().PublishAddress();
         Pub().PublishAddressForOperator();
       },
       1},
  };
  MakeFacets();
  // The player file lacks its second line: every publication fails at that step.
  ASSERT_TRUE(LineFile::Write(Path(u"sonvale.ini"_s), {u"UserStation"_s}).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    prompt_.calls.clear();
    Report().Clear();
    const size_t before = finished_.size();
    c.run();
    ASSERT_TRUE(WaitUntil([&] { return finished_.size() > before && !Pub().Running(); }));
    EXPECT_FALSE(finished_.back().second);
    EXPECT_EQ(int(FailureTexts().size()), c.boxes);
    EXPECT_EQ(int(prompt_.calls.size()), c.boxes);
    const int reported = int(ReportLines().filter(u"sonvale.ini"_s).size());
    EXPECT_EQ(reported, int(finished_.size() - before) - c.boxes)
        << ReportLines().join(u'\n').toStdString();
  }
}

// "Обычный": each TimerCheckIP tick publishes; Timer3 only while a dial-up link is up, whose
// coming and going the indicator shows.
TEST_F(ConnectivityTest, NormalMethodAndTheDialUpLink) {
  QTemporaryDir links;
  QDir(links.path()).mkpath(u"eth0"_s);
  WriteBytes(links.path() + u"/eth0/operstate"_s, "up\n");
  MakeFacets();
  Links().SetLinksFolder(links.path());
  Links().Method.Set(int(AddressCheckMethod::Normal));
  EXPECT_EQ(Links().TimerCheckIP.interval(), Connectivity::kNormalCheckMs);
  EXPECT_FALSE(Settings().Connection.CheckConnectionMethod2.Get());
  EXPECT_TRUE(Settings().Connection.CheckConnectionMethod1.Get());

  Links().DialUpTick();
  EXPECT_FALSE(Pub().Running());
  Links().CheckIpTick();
  ASSERT_TRUE(WaitFinished(1));

  QDir(links.path()).mkpath(u"ppp0"_s);
  WriteBytes(links.path() + u"/ppp0/operstate"_s, "unknown\n");
  Links().PollDialUp();
  EXPECT_EQ(Links().LinkState.Get(), u"ON"_s);
  Links().DialUpTick();
  ASSERT_TRUE(WaitFinished(2));
  WriteBytes(links.path() + u"/ppp0/operstate"_s, "down\n");
  Links().PollDialUp();
  EXPECT_EQ(Links().LinkState.Get(), u"OFF"_s);
  Links().Method.Set(int(AddressCheckMethod::None));
  EXPECT_FALSE(Links().TimerCheckIP.isActive());
}

// The stored switches bring back "Обычный" or "Загрузка страницы"; "Проверка изменений" has no
// key and comes back as "Не использовать".
TEST_F(ConnectivityTest, MethodsComeBackAfterARestartAsStored) {
  struct Case {
    AddressCheckMethod chosen;
    AddressCheckMethod restored;
  };
  const Case cases[] = {{AddressCheckMethod::Normal, AddressCheckMethod::Normal},
                        {AddressCheckMethod::PageLoad, AddressCheckMethod::PageLoad},
                        {AddressCheckMethod::Changes, AddressCheckMethod::None},
                        {AddressCheckMethod::None, AddressCheckMethod::None}};
  // The one test here of the station's own exit and start-up steps: it builds stations.
  WriteInstallation();
  StationOptions options;
  options.folder = dir_.path();
  options.keyFolder = dir_.path() + u"/keys"_s;
  options.chatPort = 0;
  options.servicePort = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.chosen));
    auto station = std::make_unique<Station>(options, prompt_);
    station->Start();
    station->Connectivity().Method.Set(int(c.chosen));
    station->Close();
    station->Destroy();
    station = std::make_unique<Station>(options, prompt_);
    station->Start();
    const Connectivity& links = station->Connectivity();
    EXPECT_EQ(links.Method.Get(), int(c.restored));
    EXPECT_EQ(links.TimerCheckIP.isActive(), c.restored == AddressCheckMethod::Normal);
    EXPECT_EQ(links.PageListEnabled.Get(), c.restored == AddressCheckMethod::PageLoad);
    station->Close();
    station->Destroy();
  }
}

TEST_F(ConnectivityTest, RefreshAddressShowsAndReportsTheAddress) {
  MakeFacets();
  Report().Clear();
  Links().RefreshAddress();
  EXPECT_EQ(Profile().Address.Get(), u"10.0.0.5"_s);
  EXPECT_EQ(ReportLines(), QStringList{u"IP-адрес обновлен (10.0.0.5)."_s});
  Report().Switch(ReportCategory::AddressUpdated).Set(false);
  Links().RefreshAddress();
  EXPECT_EQ(ReportLines().size(), 1);
}

// The address notice: one GET to the configured service; none without one; an error status
// is shown.
TEST_F(ConnectivityTest, AddressNoticeGoesToTheConfiguredService) {
  LocalWeb web;
  ASSERT_TRUE(web.Up());
  MakeFacets({u"NotifyHost=127.0.0.1:%1"_s.arg(web.Port())});
  Profile().Address.Set(u"10.0.0.7"_s);
  Links().NotifyAddress();
  ASSERT_TRUE(WaitUntil([&] { return !web.Requests().isEmpty(); }));
  EXPECT_EQ(web.Requests(), QStringList{u"GET /file.php?recieve=10.0.0.7 HTTP/1.1"_s});
  EXPECT_TRUE(FailureTexts().isEmpty());

  LocalWeb missing("404 Not Found");
  ASSERT_TRUE(missing.Up());
  MakeFacets({u"NotifyHost=http://127.0.0.1:%1/"_s.arg(missing.Port())});
  Links().NotifyAddress();
  ASSERT_TRUE(WaitUntil([&] { return !FailureTexts().isEmpty(); }));
  EXPECT_TRUE(FailureTexts()[0].contains(u"404"_s)) << FailureTexts()[0].toStdString();

  prompt_.calls.clear();
  MakeFacets({u"NotifyHost="_s});
  Links().NotifyAddress();
  EXPECT_FALSE(WaitUntil([&] { return !prompt_.calls.empty(); }, 300));
}

}  // namespace
}  // namespace tw::test
