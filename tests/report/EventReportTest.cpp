#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "platform/text/Cp1251.h"
#include "platform/text/LineFile.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// A report with a fixed clock that records what it announces.
class EventReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A day above 12 cannot pass for a month, so a swapped day and month would show in the
    // expected text.
    report.SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(11, 51, 56)); });
    // With no context object the handler runs directly inside the emitting call, so announced is
    // up to date as soon as Add or AddAlways returns.
    QObject::connect(&report, &EventReport::LineAdded,
                     [this](const QString& line) { announced.append(line); });
    QObject::connect(&report, &EventReport::Cleared, [this] { ++cleared; });
  }

  EventReport report;
  // Clear does not empty this list, so comparing it with report.Lines() only makes sense in a test
  // that has not cleared the report.
  QStringList announced;
  int cleared = 0;
};

// Only the date switch and the format change between the rounds. With the switch off the prefix is
// empty, without even a trailing blank, in both formats tried.
TEST_F(EventReportTest, PrefixFollowsDateSwitchAndFormat) {
  const struct {
    bool addDate;
    int format;
    QString prefix;
  } cases[] = {
      {true, EventReport::kDateAndTime, u"[20.12.2026 11:51:56] "_s},
      {true, EventReport::kTimeOnly, u"[11:51:56] "_s},
      {true, EventReport::kDateOnly, u"[20.12.2026] "_s},
      {false, EventReport::kDateAndTime, QString()},
      {false, EventReport::kTimeOnly, QString()},
  };
  for (const auto& c : cases) {
    report.AddDate.Set(c.addDate);
    report.Format.Set(c.format);
    EXPECT_EQ(report.CurTime(), c.prefix) << c.addDate << " " << c.format;
    report.AddAlways(ReportText::RadioStarted());
    EXPECT_EQ(report.Lines().constLast(), c.prefix + u"Запуск радио"_s);
  }
  // Five lines with differing stamps are kept by now. A kept line holds the text it had when it
  // was added: rewriting it after a later change of Format would break this match.
  EXPECT_EQ(announced, report.Lines());
}

TEST_F(EventReportTest, StartsWithDateAndTime) {
  EventReport fresh;
  EXPECT_TRUE(fresh.AddDate.Get());
  EXPECT_EQ(fresh.Format.Get(), EventReport::kDateAndTime);
  EXPECT_TRUE(fresh.Lines().isEmpty());
}

TEST_F(EventReportTest, SwitchGatesAddButNotAddAlways) {
  const QString text = ReportText::ClientDisconnected(u"10.0.0.2"_s);
  report.Add(ReportCategory::UserDisconnected, text);  // off at start
  EXPECT_TRUE(report.Lines().isEmpty());
  EXPECT_TRUE(announced.isEmpty());

  // The line refused above is not held for later: once the switch is on, one Add gives one line,
  // not two.
  report.Switch(ReportCategory::UserDisconnected).Set(true);
  report.Add(ReportCategory::UserDisconnected, text);
  ASSERT_EQ(report.Lines().size(), 1);
  EXPECT_EQ(report.Lines().at(0), u"[20.12.2026 11:51:56] Отключение клиента (10.0.0.2)"_s);

  // Switching a category off stops new lines only; the line already kept stays, so the size is
  // still 1.
  report.Switch(ReportCategory::RadioStopped).Set(false);
  report.Add(ReportCategory::RadioStopped, ReportText::RadioStopped());
  EXPECT_EQ(report.Lines().size(), 1);
  report.AddAlways(ReportText::InvalidAudioFile());
  ASSERT_EQ(report.Lines().size(), 2);
  EXPECT_EQ(report.Lines().at(1), u"[20.12.2026 11:51:56] Некорректный аудиофайл"_s);
  EXPECT_EQ(announced, report.Lines());
}

// Guards the table that describes the categories against the enum and the switches of a new
// report. A category added to one of them must be added to the others in the same position.
TEST_F(EventReportTest, CategoryTableMatchesSwitches) {
  const auto& table = ReportCategories();
  QSet<QString> names;
  int offAtStart = 0;
  int left = 0;
  for (int i = 0; i < kReportCategoryCount; ++i) {
    const ReportCategoryInfo& info = table[std::size_t(i)];
    // Row i must describe the category with value i, since rows are found by position.
    EXPECT_EQ(int(info.category), i);
    // The set drops duplicates, so its size equals the row count at the end only if each name is
    // unique.
    names.insert(QString::fromLatin1(info.objectName));
    EXPECT_FALSE(QStringView(info.caption).isEmpty()) << info.objectName;
    EXPECT_EQ(report.Switch(info.category).Get(), info.onAtStart) << info.objectName;
    // Any second row that starts off would fail the name check here as well as the count after the
    // loop.
    if (!info.onAtStart) {
      ++offAtStart;
      EXPECT_STREQ(info.objectName, "CheckBox29");
      EXPECT_EQ(QStringView(info.caption), u"Отключение пользователя");
    }
    left += info.column == 0 ? 1 : 0;
    // The left column is filled first, so no left row follows a right one.
    if (i > 0) {
      EXPECT_GE(info.column, table[std::size_t(i - 1)].column) << info.objectName;
    }
  }
  EXPECT_EQ(names.size(), kReportCategoryCount);
  EXPECT_EQ(offAtStart, 1);
  // Together with the order check in the loop this puts rows 0 to 12 in the left column.
  EXPECT_EQ(left, 13);
  EXPECT_STREQ(table.front().objectName, "CheckBox27");
  EXPECT_STREQ(table.back().objectName, "CheckBox48");
}

// A nick or message from outside must not start a line of its own, or the saved file would read
// back as more lines than were logged. A CR LF pair gives one blank, and so does a lone CR or LF.
TEST_F(EventReportTest, OutsideLineBreaksStayInOneLine) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  report.AddDate.Set(false);
  report.Add(ReportCategory::IncomingMessage,
             ReportText::RefusedMessage(u"ник\r\nзлой"_s, u"1.2.3.4"_s, u"раз\nдва\rтри"_s));
  ASSERT_EQ(report.Lines().size(), 1);
  EXPECT_EQ(report.Lines().at(0), u"MSG(!) (ник злой) [1.2.3.4] раз два три"_s);

  const QString path = dir.filePath(u"report.txt"_s);
  ASSERT_TRUE(report.SaveTo(path).ok());
  EXPECT_EQ(LineFile::Read(path), report.Lines());
}

TEST_F(EventReportTest, SaveToWritesWindows1251WithCrLf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  report.AddAlways(ReportText::IcqConnected());
  // The format changes between the two lines to show that saving writes each line as it was
  // stamped: the first keeps its date, the second has the time only.
  report.Format.Set(EventReport::kTimeOnly);
  report.AddAlways(ReportText::FileNotFound(u"/музыка/ёж.mp3"_s));

  const QString path = dir.filePath(u"report.txt"_s);
  // With old contents in place, appending instead of replacing would show in the byte comparison.
  test::WriteBytes(path, "old contents that must go\r\n\r\n\r\n");
  ASSERT_TRUE(report.SaveTo(path).ok());
  EXPECT_EQ(test::ReadBytes(path),
            Cp1251::Encode(u"[20.12.2026 11:51:56] ICQ: Подключено"_s) + "\r\n" +
                Cp1251::Encode(u"[11:51:56] Файл не найден \"/музыка/ёж.mp3\""_s) + "\r\n");
  EXPECT_EQ(LineFile::Read(path), report.Lines());

  // SaveTo does not create missing parent folders. It reports the failure, and the error names the
  // full path.
  const QString missing = dir.filePath(u"no/such/folder/report.txt"_s);
  const Result failed = report.SaveTo(missing);
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(missing)) << failed.error().toStdString();
}

TEST_F(EventReportTest, ClearEmptiesAndTells) {
  report.AddAlways(ReportText::RadioStarted());
  report.Clear();
  EXPECT_TRUE(report.Lines().isEmpty());
  // One call to Clear gives one signal, and the report goes on taking lines afterwards.
  EXPECT_EQ(cleared, 1);
  report.AddAlways(ReportText::RadioStopped());
  EXPECT_EQ(report.Lines(), QStringList{u"[20.12.2026 11:51:56] Остановка радио"_s});
}

// Memory keeps the newest lines; report.txt gets every line the moment it is written, is
// emptied by the operator's clear, and holds the run's report when the run ends.
TEST_F(EventReportTest, MemoryKeepsTheNewestLinesAndTheJournalEveryLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"report.txt"_s);
  // Stands for the file an earlier run left behind.
  test::WriteBytes(path, "the last run's report\r\n");
  report.SetJournal(path);
  report.AddDate.Set(false);
  // Seven lines over the limit push the oldest seven, "0" to "6", out of memory, so "7" becomes
  // the first one kept.
  const int total = EventReport::kKeptLines + 7;
  for (int i = 0; i < total; ++i) {
    report.AddAlways(QString::number(i));
  }
  EXPECT_EQ(report.Lines().size(), EventReport::kKeptLines);
  EXPECT_EQ(report.Lines().first(), u"7"_s);
  EXPECT_EQ(report.Lines().last(), QString::number(total - 1));
  // On disk before any save: every line, the last run's gone.
  const QStringList written = LineFile::Read(path).value_or(QStringList());
  // The count must hold before first() is called, because that call needs a list that is not
  // empty.
  ASSERT_EQ(written.size(), total);
  EXPECT_EQ(written.first(), u"0"_s);

  report.Clear();
  EXPECT_TRUE(test::ReadBytes(path).isEmpty());
  // The journal goes on after a clear, and this line lands at the very start of the emptied file.
  report.AddAlways(u"after the clear"_s);
  ASSERT_TRUE(report.FinishJournal().ok());
  EXPECT_EQ(test::ReadBytes(path), QByteArray("after the clear\r\n"));
}

TEST_F(EventReportTest, AJournalThatCannotBeOpenedNeverBlocksAndTheEndSavesTheLines) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"report.txt"_s);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);  // no one reads it
  // Opening a FIFO for writing in the ordinary way waits until someone reads it, so the test would
  // hang here if the journal were opened like that. Lines stay in memory instead, and
  // FinishJournal writes them from there.
  report.SetJournal(path);
  report.AddDate.Set(false);
  report.AddAlways(u"line"_s);
  EXPECT_EQ(report.Lines().size(), 1);
  ASSERT_TRUE(report.FinishJournal().ok());  // replaced by a file of the kept lines
  EXPECT_EQ(test::ReadBytes(path), QByteArray("line\r\n"));

  // A run that wrote nothing still replaces the last run's report at its end.
  EventReport quiet;
  const QString other = dir.filePath(u"other.txt"_s);
  test::WriteBytes(other, "old");
  quiet.SetJournal(other);
  ASSERT_TRUE(quiet.FinishJournal().ok());
  EXPECT_TRUE(test::ReadBytes(other).isEmpty());
}

// The bytes the heap holds for the program now (freed memory that ASan keeps in quarantine
// does not count: it would grow the resident size with every short-lived vote text).
qint64 LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  return qint64(mallinfo2().uordblks);
#endif
}

// 10,000 votes of 16 KB each, from many addresses: each line quotes 256 characters of the
// vote, report.txt stays under its bound (the older part in report.1.txt), and neither the
// kept lines nor the process grow past their bounds.
TEST_F(EventReportTest, AFloodOfLongVotesStaysWithinItsBoundsOnDiskAndInMemory) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"report.txt"_s);
  constexpr qint64 kBound = 1024 * 1024;
  report.SetJournal(path, kBound);
  QString vote(16 * 1024, u'9');
  const qint64 before = LiveHeapBytes();
  for (int i = 0; i < 10000; ++i) {
    vote[0] = QChar(u'0' + i % 10);
    report.Add(
        ReportCategory::TrackRated,
        ReportText::TrackRated(u"10.0.%1.%2"_s.arg(i / 250).arg(i % 250), u"/music/a.mp3"_s, vote));
  }
  const qint64 grown = LiveHeapBytes() - before;
  EXPECT_LT(grown, 20 * 1024 * 1024);
  qsizetype kept = 0;
  for (const QString& line : report.Lines()) {
    EXPECT_LE(line.size(), 400);
    kept += line.size();
  }
  EXPECT_LE(kept, EventReport::kKeptChars);
  EXPECT_LE(QFileInfo(path).size(), kBound);
  const QString older = dir.filePath(u"report.1.txt"_s);
  EXPECT_EQ(EventReport::OlderJournal(path), older);
  EXPECT_GT(QFileInfo(older).size(), kBound / 2);
  EXPECT_LE(QFileInfo(older).size(), kBound);
  ASSERT_TRUE(report.FinishJournal().ok());
  const QStringList last = LineFile::Read(path).value_or(QStringList());
  ASSERT_FALSE(last.isEmpty());
  EXPECT_TRUE(last.last().contains(u"[10.0.39.249]"_s)) << last.last().toStdString();
}

// The same listener line again and again is written ten times a second and then counted in
// one line; the station's own lines (a folder's rows removed) are all written.
TEST_F(EventReportTest, ALineThatRepeatsIsCountedInsteadOfWritten) {
  report.AddDate.Set(false);
  const QString request = ReportText::NextTrackRequest(u"10.0.0.1"_s);
  for (int i = 0; i < 30; ++i) {
    report.Add(ReportCategory::NextTrackRequest, request);
    report.Add(ReportCategory::TrackRemoved, ReportText::TrackRemoved());
  }
  EXPECT_EQ(report.Lines().count(request), RepeatFilter::kLetThrough);
  EXPECT_EQ(report.Lines().count(ReportText::TrackRemoved()), 30);
  const QString summary = request + u" … повторено 20 раз"_s;
  EXPECT_TRUE(test::WaitUntil([&] { return report.Lines().contains(summary); }, 3000))
      << report.Lines().join(u'\n').toStdString();
  EXPECT_EQ(report.Lines().count(summary), 1);

  // Still held back at the end: the exit writes the count.
  QTemporaryDir dir;
  report.SetJournal(dir.filePath(u"report.txt"_s));
  for (int i = 0; i < 12; ++i) {
    report.AddAlways(u"Socket Error (10.0.0.9)"_s);
  }
  ASSERT_TRUE(report.FinishJournal().ok());
  EXPECT_TRUE(LineFile::Read(dir.filePath(u"report.txt"_s))
                  .value_or(QStringList())
                  .contains(u"Socket Error (10.0.0.9) … повторено 2 раз"_s));
}

// report.txt deleted, or replaced by another file, during the run: the exit leaves the whole
// run's report there.
TEST_F(EventReportTest, TheExitLeavesTheWholeReportWhateverBecameOfTheFile) {
  const struct {
    const char* what;
    void (*meddle)(const QString& path);
  } cases[] = {
      {"deleted", [](const QString& path) { QFile::remove(path); }},
      {"replaced",
       [](const QString& path) {
         test::WriteBytes(path + u".new"_s, "someone else's");
         QFile::rename(path + u".new"_s, path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.txt"_s);
    EventReport run;
    run.AddDate.Set(false);
    run.SetJournal(path);
    run.AddAlways(u"before"_s);
    c.meddle(path);
    run.AddAlways(u"after"_s);
    ASSERT_TRUE(run.FinishJournal().ok());
    EXPECT_EQ(test::ReadBytes(path), QByteArray("before\r\nafter\r\n"));
  }
}

}  // namespace
}  // namespace tw
