#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "platform/Result.h"
#include "platform/text/AppendFile.h"
#include "report/ReportCategory.h"
#include "station/Observable.h"

namespace tw {

// The operator's running log: lines only ever appended (or cleared by the operator), each the
// time prefix followed by one entry text. Memory keeps the newest kKeptLines; the journal file
// (report.txt) gets every line as it is written, so a flood of entries never grows the
// station and a crash loses none. Main thread only.
class EventReport : public QObject {
  Q_OBJECT
 public:
  // The three prefix formats of the "Формат:" box, in its order.
  enum PrefixFormat { kDateAndTime = 0, kTimeOnly = 1, kDateOnly = 2 };
  // The lines kept in memory (and shown); older ones are only in the journal.
  static constexpr int kKeptLines = 5000;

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
  // emptied at the first line, so it holds this run's report from then on.
  void SetJournal(const QString& path);
  // At exit: the journal flushed and closed, so the file holds this run's report. A run that
  // wrote no line, or whose journal failed, saves its kept lines there instead.
  Result FinishJournal();

  // The clock CurTime reads; the system's local time unless a test sets another. An empty
  // clock restores the system's.
  void SetClock(Clock clock);

 signals:
  void LineAdded(const QString& line);
  void Cleared();

 private:
  void Journal(const QString& line);

  std::array<std::unique_ptr<Observable<bool>>, kReportCategoryCount> switches_;
  QStringList lines_;
  QString journalPath_;
  AppendFile journal_;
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
