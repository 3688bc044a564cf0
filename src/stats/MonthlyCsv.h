#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/Result.h"
#include "platform/text/AppendFile.h"

namespace tw {

// A history kept as one CSV file a month, stats/<base>-YYYY-MM.csv in the station folder, so
// no file grows without bound and an old month can be moved away whole. Each record goes to
// the file of its own local month, is on disk when Append returns, and a new file starts with
// the header. A file that a crash left ending inside a record gets a line end first, so the
// broken record stays one damaged line and the new one is whole.
//
// Thread contract: one thread (the main thread) uses an instance.
class MonthlyCsv {
 public:
  MonthlyCsv(QString statsFolder, QString base, QByteArray header);

  // "listeners-2027-01.csv" for base "listeners" and any day of January 2027.
  static QString FileName(const QString& base, QDate month);

  // line: one whole record with its line end; time: when it happened, in the station's offset.
  Result Append(const QDateTime& time, const QByteArray& line);

 private:
  Result OpenFor(QDate month);

  QString folder_;
  QString base_;
  QByteArray header_;
  AppendFile file_;
  QDate month_;  // the first day of the month whose file is open; null: none open
};

}  // namespace tw
