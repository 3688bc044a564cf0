#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "shell/StatsPage.h"
#include "stats/StatsFixture.h"
#include "stats/StatsRecorder.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// Two days of minutes with a wave of listeners, and tracks every ten minutes that alternately
// gain and lose listeners; then the page, shown offscreen.
class StatsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(2027, 1, 10, 12, 0);
    clock_.Advance(-2 * 24 * 3600);
    for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
      counts_.counts = {0, 1 + (minute / 10) % 2 * 3, 1, minute % 4, 1};  // 2 or 5 on the stream
      if (minute % 10 == 0) {
        recorder_.TrackStarted(minute % 20 ? QStringLiteral("Loses") : QStringLiteral("Gains"),
                               minute % 20 ? QStringLiteral("/l.mp3") : QStringLiteral("/g.mp3"));
      }
      recorder_.Sample();
      clock_.Advance(60);
    }
    clock_.Advance(-60);
    page_ = std::make_unique<StatsPage>(recorder_, clock_, prompt_);
    page_->resize(900, 600);
  }

  template <typename T>
  T* Find(const char* name) const {
    T* found = page_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void ShowAndWait() {
    int shown = 0;
    QObject::connect(page_.get(), &StatsPage::ChartShown, [&] { ++shown; });
    page_->show();
    ASSERT_TRUE(test::WaitUntil([&] { return shown > 0; }));
  }

  QTemporaryDir dir_;
  test::FakeClock clock_;
  test::FakeCounts counts_;
  test::RecordingPrompt prompt_;
  StatsRecorder recorder_{clock_, dir_.path(), counts_};
  std::unique_ptr<StatsPage> page_;
};

TEST_F(StatsPageTest, ShowsTheChartThePeakAndTheTracks) {
  ShowAndWait();
  const auto* view = Find<QChartView>("StatsChart");
  ASSERT_NE(view, nullptr);
  const QList<QAbstractSeries*> series = view->chart()->series();
  ASSERT_EQ(series.size(), 2);
  const auto* stream = static_cast<QLineSeries*>(series.at(0));
  EXPECT_EQ(stream->count(), 1440);  // a day of minutes
  EXPECT_EQ(stream->at(0).y() + stream->at(10).y(), 2 + 5);
  EXPECT_EQ(Find<QLabel>("StatsPeak")->text().left(7), QStringLiteral("Пик: 5 "));

  auto* recent = Find<QTableWidget>("StatsRecent");
  ASSERT_EQ(recent->rowCount(), StatsRecorder::kRecentPlays);
  // The newest first; a track that lost listeners stands out, one that gained does not.
  const int lost = recent->item(0, 3)->text() == QStringLiteral("-3") ? 0 : 1;
  EXPECT_EQ(recent->item(lost, 3)->text(), QStringLiteral("-3"));
  EXPECT_EQ(recent->item(1 - lost, 3)->text(), QStringLiteral("+3"));
  EXPECT_NE(recent->item(lost, 1)->background(), recent->item(1 - lost, 1)->background());

  auto* best = Find<QTableWidget>("StatsBest");
  auto* worst = Find<QTableWidget>("StatsWorst");
  ASSERT_EQ(best->rowCount(), 1);
  ASSERT_EQ(worst->rowCount(), 1);
  EXPECT_EQ(best->item(0, 0)->text(), QStringLiteral("Gains"));
  EXPECT_EQ(worst->item(0, 0)->text(), QStringLiteral("Loses"));

  // A week: ten-minute points over the two days there are.
  int shown = 0;
  QObject::connect(page_.get(), &StatsPage::ChartShown, [&] { ++shown; });
  Find<QRadioButton>("StatsPeriod1")->click();
  ASSERT_TRUE(test::WaitUntil([&] { return shown > 0; }));
  EXPECT_EQ(stream->count(), 2 * 144);
}

// In the window's first width (the page about 960 px wide) the last tracks fit: no sideways
// scrolling, and the title keeps room for a usual "Artist - Title".
TEST_F(StatsPageTest, TheLastTracksFitThePageOfTheFirstWindow) {
  page_->resize(960, 480);
  ShowAndWait();
  auto* recent = Find<QTableWidget>("StatsRecent");
  recent->item(0, 1)->setText(QStringLiteral("Исполнитель - Название трека"));
  QApplication::processEvents();
  EXPECT_EQ(recent->horizontalScrollBar()->maximum(), 0);
  EXPECT_GE(recent->columnWidth(1), recent->fontMetrics().averageCharWidth() * 20);
}

TEST_F(StatsPageTest, ExportWritesThePeriodShown) {
  ShowAndWait();
  prompt_.nextFile = dir_.filePath(QStringLiteral("day.csv"));
  Find<QPushButton>("StatsExport")->click();
  EXPECT_EQ(test::ReadBytes(prompt_.nextFile).count('\n'), 1 + 1440);

  prompt_.nextFile = dir_.filePath(QStringLiteral("no/such/folder/x.csv"));
  Find<QPushButton>("StatsExport")->click();
  ASSERT_FALSE(prompt_.calls.empty());
  EXPECT_EQ(prompt_.calls.back().what, QStringLiteral("FailureBox"));
}

}  // namespace
}  // namespace tw
