#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "banlist/BanEntry.h"
#include "platform/Result.h"

namespace tw {

// The addresses whose chat connections the station refuses, in insertion order (duplicates
// allowed, nothing sorted, nothing expires), and their file form: one line per row,
// Address "|" Date "|" Reason "|", Windows-1251, CR LF. Main thread only.
class BanList : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;

  explicit BanList(QObject* parent = nullptr);

  const std::vector<BanEntry>& Rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }

  void Append(BanEntry entry);
  // Out-of-range rows are ignored.
  void Replace(int row, BanEntry entry);
  void Remove(int row);
  void Clear();

  // Appends the rows of a file; a missing file changes nothing. Never clears first.
  void LoadBanList(const QString& path);
  // Writes all rows, replacing the file. The error names the path.
  Result SaveBanList(const QString& path) const;

  // The ban test: the first row whose Address equals address exactly, or null.
  const BanEntry* Find(const QString& address) const;

  // "Добавить IP адрес в бан-лист": a row for a selected report text, taken as it is.
  // An empty selection adds nothing.
  void AddSelectedText(const QString& selected);

  // One line of the file as a row: three fields, each the text before the next "|".
  static BanEntry ParseLine(QString line);
  // The line a row is saved as. A "|" inside a field becomes "¦" and a line break a blank,
  // so every saved row loads back as one row of the same three fields.
  static QString FormatLine(const BanEntry& entry);

  // The reason a row gets when none was given.
  static QString NoReason();

  // The current date and time as the Date field shows it; the clock is the system's unless a
  // test sets another.
  QString Now() const;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 signals:
  // After every change of the rows (the shell refreshes ListBox1, the station its counter).
  void Changed();

 private:
  std::vector<BanEntry> rows_;
  Clock clock_;
};

}  // namespace tw
