/*
 * Runs listener samples and play records into a chart for a period, from recorded files into such
 * a chart, and out to a CSV file. The aggregator tests feed hand-made records to Add and read the
 * result of Finish once all are in. The loader test first has a recorder write three days of files
 * under a set clock, then waits for the chart of one period after another. Test times are mostly
 * minutes from one shared start, so a sample's place in the chart can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "stats/HistoryAggregator.h"
#include "stats/HistoryExport.h"
#include "stats/HistoryLoader.h"
#include "stats/ListenerCsv.h"
#include "stats/StatsFixture.h"
#include "stats/StatsRecorder.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

constexpr qint64 kFrom = 1'800'000'000;  // a whole hour

// A negative minute falls before the period. All stream listeners go into the first of the two
// stream counts, so the sum of both is the number given here.
ListenerSample At(qint64 minute, int stream, int chat) {
  return ListenerSample{kFrom + minute * 60, stream, 0, chat, 0};
}

// The title is the path in capitals, so an order by title is also the order by path. A play's
// change is atEnd minus atStart.
PlayRecord Play(const char* path, qint64 minute, int atStart, int atEnd) {
  PlayRecord play;
  play.start = kFrom + minute * 60;
  play.end = play.start + 60;
  play.title = QString::fromUtf8(path).toUpper();
  play.path = QString::fromUtf8(path);
  play.listenersAtStart = atStart;
  play.listenersAtEnd = atEnd;
  return play;
}

TEST(HistoryAggregatorTest, PointsAreTheMostOfTheirSpanAndGapsStayGaps) {
  HistoryAggregator aggregator(kFrom, kFrom + 3600, 600);  // six ten-minute points
  for (const ListenerSample& s :
       {At(25, 2, 1), At(1, 3, 4), At(0, 5, 2), At(9, 4, 1), At(-1, 99, 99), At(60, 99, 99)}) {
    aggregator.Add(s);  // out of order; the two outside the hour are ignored
  }
  const HistoryChart chart = aggregator.Finish();
  // Minutes 0, 1 and 9 share the first span, where each count takes its own maximum: 5 from minute
  // 0 and 4 from minute 1. Minute 25 is 1500 s in, so its point starts at 1200.
  EXPECT_EQ(chart.points, (std::vector<HistoryChart::Point>{{kFrom, 5, 4}, {kFrom + 1200, 2, 1}}));
  EXPECT_EQ(chart.peak, 5);
  EXPECT_EQ(chart.peakTime, kFrom);
  // A sample stands for one minute, so the stream listeners are summed and divided by 60; chat
  // players do not count.
  EXPECT_DOUBLE_EQ(chart.listenerHours, (2 + 3 + 5 + 4) / 60.0);
  ASSERT_EQ(chart.samples.size(), 4u);
  EXPECT_EQ(chart.samples.front().time, kFrom);  // sorted for the export
}

TEST(HistoryAggregatorTest, PeakIsItsFirstMinute) {
  HistoryAggregator aggregator(kFrom, kFrom + 3600, 60);
  aggregator.Add(At(30, 7, 0));
  // Equal to the 7 already added but earlier, so it must move the peak's time from minute 30 back
  // to minute 10.
  aggregator.Add(At(10, 7, 0));
  aggregator.Add(At(20, 6, 0));
  const HistoryChart chart = aggregator.Finish();
  EXPECT_EQ(chart.peak, 7);
  EXPECT_EQ(chart.peakTime, kFrom + 600);
}

TEST(HistoryAggregatorTest, TracksAreRankedByTheListenersTheyGainedOrLost) {
  HistoryAggregator aggregator(kFrom, kFrom + 24 * 3600, 60);
  // /a twice: +3 and -1 is +2 in all; /z no change is in neither list.
  for (const PlayRecord& p :
       {Play("/a", 1, 2, 5), Play("/a", 2, 5, 4), Play("/b", 3, 4, 1), Play("/c", 4, 1, 3),
        Play("/z", 5, 3, 3), Play("/d", 6, 3, 1), Play("/old", -5, 0, 50)}) {
    aggregator.Add(p);
  }
  // Twelve tracks that lose one listener each overfill the worst list: after /b with -3 and /d
  // with -2, eight of them fit into its ten places.
  for (int i = 0; i < 12; ++i) {
    aggregator.Add(Play(QByteArray("/m" + QByteArray::number(i)).constData(), 100 + i, 10, 9));
  }
  const HistoryChart chart = aggregator.Finish();
  // /old began before the period, so its gain of 50 is left out; otherwise it would lead this
  // list.
  ASSERT_EQ(chart.best.size(), 2u);
  EXPECT_EQ(chart.best[0].path, QStringLiteral("/a"));  // ties by title: /A before /C
  EXPECT_EQ(chart.best[0].plays, 2);
  EXPECT_EQ(chart.best[0].change, 2);
  EXPECT_EQ(chart.best[1].path, QStringLiteral("/c"));
  ASSERT_EQ(chart.worst.size(), 10u);
  EXPECT_EQ(chart.worst[0].path, QStringLiteral("/b"));
  EXPECT_EQ(chart.worst[0].change, -3);
  EXPECT_EQ(chart.worst[1].path, QStringLiteral("/d"));
  EXPECT_EQ(chart.worst[2].change, -1);
}

TEST(HistoryLoaderTest, LoadsThePeriodFromTheFilesOnItsWorker) {
  QTemporaryDir dir;
  test::FakeClock clock;
  test::FakeCounts counts;
  clock.Set(2027, 3, 1, 0, 30);
  clock.Advance(-3 * 24 * 3600);  // three days of minutes up to now, over a month's end
  {
    StatsRecorder recorder(clock, dir.path(), counts);
    // Both ends are included: 3 * 1440 + 1 = 4321 samples.
    for (int minute = 0; minute <= 3 * 24 * 60; ++minute) {
      counts.counts = {0, minute % 7, 0, 1, 0};
      recorder.Sample();
      if (minute % 60 == 0) {
        recorder.TrackStarted(QStringLiteral("Hour"), QStringLiteral("/hour.mp3"));
      }
      clock.Advance(60);
    }
    recorder.AirEnded();
  }
  // Takes back the loop's last step, so that now is the minute of the last sample again.
  clock.Advance(-60);

  HistoryLoader loader(dir.filePath(QStringLiteral("stats")), clock);
  std::vector<std::pair<std::shared_ptr<const HistoryChart>, HistoryPeriod>> loaded;
  QObject::connect(&loader, &HistoryLoader::Loaded,
                   [&](std::shared_ptr<const HistoryChart> chart, HistoryPeriod period) {
                     loaded.emplace_back(std::move(chart), period);
                   });
  struct Case {
    HistoryPeriod period;
    std::size_t points;
    std::size_t samples;
  };
  // The longer periods hold all 4321 samples: ten-minute spans make 433 points of them and hour
  // spans make 73.
  for (const Case& c : {Case{HistoryPeriod::Day, 1440, 1440}, Case{HistoryPeriod::Week, 433, 4321},
                        Case{HistoryPeriod::Month, 73, 4321}}) {
    // The wait below is for exactly one result, so the one from the case before has to go first.
    loaded.clear();
    loader.Load(c.period);
    ASSERT_TRUE(test::WaitUntil([&] { return loaded.size() == 1; }));
    const auto& [chart, period] = loaded.front();
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(chart->points.size(), c.points);
    EXPECT_EQ(chart->samples.size(), c.samples);
    EXPECT_EQ(chart->samples.back().time, clock.Now().toSecsSinceEpoch());
    EXPECT_EQ(chart->peak, 6);
  }
}

TEST(HistoryExportTest, WritesThePeriodAsAListenerHistory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("export.csv"));
  const std::vector<ListenerSample> samples = {At(0, 1, 2), At(1, 3, 4)};
  ASSERT_TRUE(HistoryExport::Write(path, samples));
  // The last sample's line ends in a line break too, so the split yields an empty fourth piece.
  const QList<QByteArray> lines = test::ReadBytes(path).split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], ListenerCsv::kHeader);
  EXPECT_EQ(ListenerCsv::Parse(lines[2]), samples[1]);
  EXPECT_TRUE(lines[3].isEmpty());
}

}  // namespace
}  // namespace tw
