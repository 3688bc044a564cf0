#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <mutex>

#include "broadcast/IcecastSource.h"
#include "broadcast/IcecastStandIn.h"
#include "platform/text/LineFile.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::IcecastStandIn;

ShoutTarget StandInTarget(const IcecastStandIn& peer) {
  ShoutTarget t;
  t.host = u"127.0.0.1"_s;
  t.port = peer.Port();
  t.mount = u"/tonwell.mp3"_s;
  t.user = u"source"_s;
  t.password = u"pass"_s;
  return t;
}

// A server that takes the title request and never answers holds neither the next run nor the
// source's end: a new Start returns at once and connects again, the destructor returns in
// less than its own wait, so the stopped workers ended by themselves.
TEST(IcecastSource, AServerThatNeverAnswersTheTitleHoldsNothingUp) {
  IcecastStandIn peer(IcecastStandIn::Titles::NeverAnswered);
  std::mutex mutex;
  int connects = 0;
  auto source = std::make_unique<IcecastSource>([&](int, IcecastSource::Event e, const QString&) {
    std::lock_guard lock(mutex);
    connects += e == IcecastSource::Event::Connected ? 1 : 0;
  });
  source->TrackTitle(u"Artist - Title"_s);
  source->Start(StandInTarget(peer));
  ASSERT_TRUE(test::WaitUntil([&] { return peer.TitleRequests() == 1; }, 10000));

  QElapsedTimer clock;
  clock.start();
  source->Start(StandInTarget(peer));
  EXPECT_LT(clock.elapsed(), 100);
  ASSERT_TRUE(test::WaitUntil([&] { return peer.TitleRequests() == 2; }, 10000));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(connects, 2);
  }
  EXPECT_EQ(peer.SourceConnections(), 2);

  clock.restart();
  source.reset();
  EXPECT_LT(clock.elapsed(), IcecastSource::kEndWait.count() - 100);
}

// The whole program with that server: it stays responsive (a new chat connection is greeted
// at once) and SIGTERM ends it well within 5 s.
TEST(IcecastSource, AStationWhoseServerNeverAnswersTheTitleGreetsAndEndsInTime) {
  IcecastStandIn peer(IcecastStandIn::Titles::NeverAnswered);
  QTemporaryDir home;
  const int chatPort = test::FreePort();
  ASSERT_TRUE(LineFile::Write(home.path() + u"/options.ini"_s,
                              {u"[Radio]"_s, u"Port=%1"_s.arg(test::FreePort()), u"[Icecast]"_s,
                               u"Enabled=1"_s, u"Host=127.0.0.1"_s, u"Port=%1"_s.arg(peer.Port()),
                               u"Mount=/tonwell.mp3"_s, u"User=source"_s, u"Password=pass"_s})
                  .ok());
  QProcess station;
  station.start(QString::fromUtf8(TW_BINARY_DIR "/tonwell-station"),
                {u"--headless"_s, u"--demo"_s, u"--home"_s, home.path(), u"--chat-dialect"_s,
                 u"arcp2"_s, u"--chat-port"_s, QString::number(chatPort), u"--service-port"_s,
                 QString::number(test::FreePort())});
  ASSERT_TRUE(station.waitForStarted(10000));
  ASSERT_TRUE(test::WaitUntil([&] { return peer.TitleRequests() >= 1; }, 60000))
      << station.readAllStandardError().toStdString();

  QTcpSocket player;
  QElapsedTimer clock;
  clock.start();
  player.connectToHost(u"127.0.0.1"_s, quint16(chatPort));
  ASSERT_TRUE(test::WaitUntil([&] { return player.bytesAvailable() > 0; }, 5000));
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(player.readAll().startsWith("#STP1"));

  clock.restart();
  ::kill(pid_t(station.processId()), SIGTERM);
  ASSERT_TRUE(station.waitForFinished(15000));
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace tw
