#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <memory>

#include "broadcast/RadioControl.h"
#include "broadcast/RadioFixture.h"
#include "broadcast/TrackSequencer.h"
#include "stats/StatsRecorder.h"
#include "support/HttpGrab.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

class PlayHistoryTest : public test::RadioFixture {
 protected:
  QByteArray Fetch(const QByteArray& path) {
    test::HttpGrab grab(quint16(station_->Radio().StreamPort()), test::HttpGrab::Get(path));
    EXPECT_TRUE(test::WaitUntil([&] { return grab.Closed(); })) << path.constData();
    return grab.Body();
  }
};

// An MP3 listener comes, the operator moves on, a broken file fails, the operator stops: the
// history has the listener's minute and each play with how it ended, and the radio port serves
// them. The operator's rows are long, so their moves come while they play.
TEST_F(PlayHistoryTest, TheStationRecordsItsAudienceAndPlaysAndServesThem) {
  const auto& t = test::SharedTracks();
  AddRows({test::LongTrack(), t.b, t.broken, test::LongTrack()});
  StatsRecorder& history = station_->History();
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 0"_s));

  // The radio port takes listeners once the run's first packets reach it, a moment after the
  // engine reports its first item; one that asks before is told the stream is unavailable and
  // asks again.
  std::unique_ptr<test::HttpGrab> listener;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        if (!listener || listener->Closed()) {
          listener = std::make_unique<test::HttpGrab>(quint16(station_->Radio().StreamPort()),
                                                      test::HttpGrab::Get("/stream.mp3"));
        }
        history.Sample();
        return history.LastDay().back().mp3 == 1;
      },
      20000));
  EXPECT_EQ(history.LastDay().back().wma, 0);

  station_->Radio().Tracks().Next();  // the operator's
  ASSERT_TRUE(WaitFor(u"item 1"_s));
  ASSERT_TRUE(test::WaitUntil([&] { return history.RecentPlays().size() >= 1; }));
  const PlayRecord first = history.RecentPlays().front();
  EXPECT_EQ(first.title, u"Artist A - Title A"_s);
  EXPECT_EQ(first.path, test::LongTrack());
  EXPECT_EQ(first.ended, TrackEnd::Operator);
  EXPECT_EQ(first.listenersAtStart, 0);
  EXPECT_EQ(first.listenersAtEnd, 1);

  // Title B plays to its end; the broken file fails; the last row plays until the stop.
  ASSERT_TRUE(WaitFor(u"item 3"_s));
  station_->Radio().StopRadio();
  ASSERT_TRUE(WaitFor(u"done"_s));
  ASSERT_TRUE(test::WaitUntil([&] { return history.RecentPlays().size() >= 4; }));
  QStringList ends;
  for (const PlayRecord& p : history.RecentPlays()) {
    ends << p.title + u':' + QString::fromLatin1(TrackEndWord(p.ended));
  }
  // The engine opens the next file while the one before still plays: the broken file is a play
  // of its own, recorded when it fails, before Title B has ended.
  EXPECT_EQ(ends, (QStringList{u"Artist A - Title A:operator"_s, u"broken:failed"_s,
                               u"Artist B - Title B:end"_s, u"Artist A - Title A:operator"_s}));

  // The radio port keeps serving the history after the stop.
  station_->Radio().StartRadio();
  ASSERT_TRUE(WaitFor(u"item 0"_s));
  const QJsonArray plays =
      QJsonDocument::fromJson(Fetch("/history.json")).object().value(u"plays"_s).toArray();
  ASSERT_GE(plays.size(), 4);
  EXPECT_EQ(plays.at(0).toObject().value(u"title"_s).toString(), u"Artist A - Title A"_s);
  EXPECT_EQ(plays.at(3).toObject().value(u"listeners"_s).toInt(), 0);  // before the listener
  QXmlStreamReader svg(Fetch("/listeners.svg"));
  while (!svg.atEnd()) {
    svg.readNext();
  }
  EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

}  // namespace
}  // namespace tw
