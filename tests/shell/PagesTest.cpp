/*
 * Tests the report, statistics and report-switch controls of the main window against the station
 * behind them. Report lines go from the station to the memo, while the buttons act in the other
 * direction by clearing, saving or resetting. Dialogs are answered by the recording prompt, whose
 * list of calls shows what the operator would have seen. The report switches are checked from the
 * table of categories, so a new entry there is tested without changes here.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "report/ReportCategory.h"
#include "shell/ShellFixture.h"

namespace tw::test {
namespace {

TEST_F(ShellTest, ReportPageShowsAddedLinesAndClears) {
  EventReport& report = station->Report();
  // Without dates the added lines are exactly the given texts, which makes the comparison below
  // possible.
  report.AddDate.Set(false);
  auto* memo = Find<QPlainTextEdit>("MemoReport");
  report.AddAlways(QStringLiteral("Запуск радио"));
  report.AddAlways(QStringLiteral("Остановка радио"));
  // Just the end is compared, because the report may already hold lines from the station's start.
  // The next check covers the full text.
  EXPECT_TRUE(memo->toPlainText().endsWith(QStringLiteral("Запуск радио\nОстановка радио")));
  EXPECT_EQ(memo->toPlainText(), report.Lines().join(u'\n'));

  Find<QPushButton>("Button15")->click();
  EXPECT_TRUE(report.Lines().isEmpty());
  EXPECT_TRUE(memo->toPlainText().isEmpty());
}

TEST_F(ShellTest, ReportSaveWritesTheChosenFileOrShowsTheFailure) {
  station->Report().AddAlways(QStringLiteral("Остановка радио"));
  prompt.nextFile = dir.path() + QStringLiteral("/saved.txt");
  Find<QPushButton>("Button6")->click();
  EXPECT_TRUE(QFile::exists(prompt.nextFile));

  prompt.calls.clear();
  prompt.nextFile = dir.path() + QStringLiteral("/missing/saved.txt");
  Find<QPushButton>("Button6")->click();
  // The order matters: the question for a file name comes first, and the failure box follows once
  // writing has failed.
  ASSERT_EQ(prompt.calls.size(), 2u);
  EXPECT_EQ(prompt.calls[0].what, QStringLiteral("SaveFileName"));
  EXPECT_EQ(prompt.calls[1].what, QStringLiteral("FailureBox"));

  prompt.calls.clear();
  prompt.nextFile.clear();  // cancelled: nothing written, nothing shown
  Find<QPushButton>("Button6")->click();
  EXPECT_EQ(prompt.calls.size(), 1u);
}

TEST_F(ShellTest, ResetStatisticsShowsZeros) {
  Statistics& stats = station->Stats();
  // These are plain fields, so assigning them tells the page nothing; the refresh button makes it
  // read them again.
  stats.ChatMessageCount = 12;
  stats.MicrophoneSeconds = 65;
  stats.RadioSeconds = 3600;
  Find<QPushButton>("ButtonRefreshStatistics")->click();
  EXPECT_EQ(Find<QLabel>("StatChatMessages")->text(), QStringLiteral("12"));
  // 65 seconds are 1 minute and 5 seconds, with the seconds padded to two digits. An hour stays in
  // minutes: 3600 / 60 gives 60:00.
  EXPECT_EQ(Find<QLabel>("StatMicrophoneTime")->text(), QStringLiteral("1:05"));
  EXPECT_EQ(Find<QLabel>("StatRadioTime")->text(), QStringLiteral("60:00"));

  Find<QPushButton>("ButtonResetStatistics")->click();
  for (const char* name : {"StatPeakListeners", "StatBannedAddresses", "StatChatMessages",
                           "StatErrors", "StatForcedStarts"}) {
    EXPECT_EQ(Find<QLabel>(name)->text(), QStringLiteral("0")) << name;
  }
  EXPECT_EQ(Find<QLabel>("StatMicrophoneTime")->text(), QStringLiteral("0:00"));
  EXPECT_EQ(Find<QLabel>("StatRadioTime")->text(), QStringLiteral("0:00"));
}

TEST_F(ShellTest, ReportSwitchesStandInTwoColumnsInTheirStartStates) {
  for (const ReportCategoryInfo& info : ReportCategories()) {
    const QString name = QString::fromLatin1(info.objectName);
    SCOPED_TRACE(name.toStdString());
    auto* box = Find<QCheckBox>(info.objectName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf16(info.caption));
    EXPECT_EQ(box->isChecked(), info.onAtStart);
    auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The layout is asked for the box's position by index. Of the four results just the column is
    // compared, so the row order within a column is left open.
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(column, info.column);
  }
  EXPECT_FALSE(Find<QCheckBox>("CheckBox29")->isChecked());
  Find<QCheckBox>("CheckBox29")->setChecked(true);
  // CheckBox29 is the switch of this one category. It starts off, so the true value must come from
  // the line above.
  EXPECT_TRUE(station->Report().Switch(ReportCategory::UserDisconnected).Get());
  Find<QComboBox>("ComboBox4")->setCurrentIndex(1);
  EXPECT_EQ(station->Report().Format.Get(), EventReport::kTimeOnly);
}

}  // namespace
}  // namespace tw::test
