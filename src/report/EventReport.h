#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "platform/Result.h"
#include "platform/text/AppendFile.h"
#include "report/RepeatFilter.h"
#include "report/ReportCategory.h"
#include "station/Observable.h"

namespace tw {

// The operator's running log: lines only ever appended (or cleared by the operator), each the
// time prefix followed by one entry text. Memory keeps the newest lines, at most kKeptLines
// and kKeptChars; the journal file (report.txt) gets every line as it is written, so a crash
// loses none, up to its bound: past it the file becomes report.1.txt (replacing the one
// before) and report.txt starts again. So no listener can grow the station or fill its disk
// through the report; nor can one flood it with one line: an entry that listeners cause (and
// every entry no switch gates) is written at most RepeatFilter::kLetThrough times a second,
// the rest counted in one line ("… повторено N раз") when that second is over.
// Main thread only.
class EventReport : public QObject {
  Q_OBJECT
 public:
  // The three prefix formats of the "Формат:" box, in its order.
  enum PrefixFormat { kDateAndTime = 0, kTimeOnly = 1, kDateOnly = 2 };
  // The lines kept in memory (and shown); older ones are only in the journal.
  static constexpr int kKeptLines = 5000;
  // The characters kept in memory (4 MB of text).
  static constexpr qsizetype kKeptChars = 2 * 1024 * 1024;
  // The journal's bound when none is set (installation.ini's ReportMaxMB).
  static constexpr qint64 kDefaultJournalBytes = 10 * 1024 * 1024;

  using Clock = std::function<QDateTime()>;

  explicit EventReport(QObject* parent = nullptr);
  ~EventReport() override;

  // The category switches and prefix settings, in their start states.
  Observable<bool>& Switch(ReportCategory category);
  const Observable<bool>& Switch(ReportCategory category) const;
  Observable<bool> AddDate{true};        // CheckBox17 "Добавлять дату в отчет"
  Observable<int> Format{kDateAndTime};  // ComboBox4

  // Appends prefix + text when the category's switch is on. Line breaks inside the text
  // become blanks, so one entry is always one line.
  void Add(ReportCategory category, const QString& text);
  // Appends prefix + text whatever the switches say.
  void AddAlways(const QString& text);

  // "[" date and/or time "] ", or empty when AddDate is off.
  QString CurTime() const;

  // The newest lines, at most kKeptLines.
  const QStringList& Lines() const { return lines_; }
  // The operator's clear: the lines and the journal both.
  void Clear();
  // Writes the kept lines (Windows-1251, CR LF), replacing the file; the error names the path.
  Result SaveTo(const QString& path) const;

  // The file that gets every line of this run as it is written (Windows-1251, CR LF). It is
  // emptied at the first line, so it holds this run's report from then on. Past maxBytes it is
  // renamed to OlderJournal(path) and started again.
  void SetJournal(const QString& path, qint64 maxBytes = kDefaultJournalBytes);
  // "report.txt" gives "report.1.txt".
  static QString OlderJournal(const QString& path);
  // At exit: the lines held back written, the journal flushed and closed, so the file holds
  // this run's report (since the last renaming), even when the file was deleted or replaced
  // meanwhile. A run that wrote no line, or whose journal failed, saves its kept lines there
  // instead.
  Result FinishJournal();

  // The clock CurTime reads; the system's local time unless a test sets another. An empty
  // clock restores the system's.
  void SetClock(Clock clock);

 signals:
  void LineAdded(const QString& line);
  void Cleared();

 private:
  void Append(const QString& text);
  void Journal(const QString& line);
  void WriteHeldBack();

  std::array<std::unique_ptr<Observable<bool>>, kReportCategoryCount> switches_;
  QStringList lines_;
  qsizetype keptChars_ = 0;
  QString journalPath_;
  qint64 journalMax_ = kDefaultJournalBytes;
  qint64 journalBytes_ = 0;
  AppendFile journal_;
  RepeatFilter repeats_;
  QElapsedTimer uptime_;
  QTimer heldBackTimer_;
  bool journalFailed_ = false;
  Clock clock_;
  bool systemClock_ = true;
  // The prefix of the second being logged: a burst of entries (a folder of files added)
  // formats the local time once, not once a line.
  mutable qint64 prefixSecond_ = -1;
  mutable int prefixFormat_ = -1;
  mutable QString prefix_;
};

}  // namespace tw
