#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "platform/Result.h"
#include "report/ReportCategory.h"
#include "station/Observable.h"

namespace tw {

// The operator's running log: lines only ever appended (or cleared by the operator), each the
// time prefix followed by one entry text. Main thread only.
class EventReport : public QObject {
  Q_OBJECT
 public:
  // The three prefix formats of the "Формат:" box, in its order.
  enum PrefixFormat { kDateAndTime = 0, kTimeOnly = 1, kDateOnly = 2 };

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

  const QStringList& Lines() const { return lines_; }
  void Clear();
  // Writes the lines (Windows-1251, CR LF), replacing the file; the error names the path.
  Result SaveTo(const QString& path) const;

  // The clock CurTime reads; the system's local time unless a test sets another. An empty
  // clock restores the system's.
  void SetClock(Clock clock);

 signals:
  void LineAdded(const QString& line);
  void Cleared();

 private:
  std::array<std::unique_ptr<Observable<bool>>, kReportCategoryCount> switches_;
  QStringList lines_;
  Clock clock_;
  bool systemClock_ = true;
  // The prefix of the second being logged: a burst of entries (a folder of files added)
  // formats the local time once, not once a line.
  mutable qint64 prefixSecond_ = -1;
  mutable int prefixFormat_ = -1;
  mutable QString prefix_;
};

}  // namespace tw
