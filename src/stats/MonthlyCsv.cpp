/*
 * Appends lines to one file a month, changing files when a record's month differs from the open
 * one. Append calls OpenFor when needed, and OpenFor readies the file's start or end before the
 * record goes in. A valid month_ marks a file that is ready; failures clear it, so the next Append
 * opens anew.
 */
#include "stats/MonthlyCsv.h"

#include <QDir>
#include <QFile>

namespace tw {

MonthlyCsv::MonthlyCsv(QString statsFolder, QString base, QByteArray header)
    : folder_(std::move(statsFolder)), base_(std::move(base)), header_(std::move(header)) {}

QString MonthlyCsv::FileName(const QString& base, QDate month) {
  return base + QLatin1Char('-') + month.toString(QStringLiteral("yyyy-MM")) +
         QStringLiteral(".csv");
}

Result MonthlyCsv::Append(const QDateTime& time, const QByteArray& line) {
  const QDate date = time.date();
  // The first of the month stands for the whole month: 5 and 31 January both become 1 January and
  // compare equal.
  const QDate month(date.year(), date.month(), 1);
  if (month != month_ || !file_.IsOpen()) {
    const Result opened = OpenFor(month);
    if (!opened) {
      return opened;
    }
  }
  const Result written = file_.Append(line);
  if (!written) {
    file_.Close();  // the next record opens the file again and mends its end
    month_ = QDate();
  }
  return written;
}

Result MonthlyCsv::OpenFor(QDate month) {
  file_.Close();
  // Stays null until the end, so an early return does not leave a month that looks ready.
  month_ = QDate();
  if (!QDir().mkpath(folder_)) {
    return Result::Fail(folder_ + QStringLiteral(": cannot create the folder"));
  }
  const QString path = QDir(folder_).filePath(FileName(base_, month));
  const Result opened = file_.Extend(path);
  if (!opened) {
    return opened;
  }
  // Extend has checked that it is a regular file, so reading its end cannot block.
  QByteArray start;
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.size() > 0) {
    existing.seek(existing.size() - 1);
    // A last line without its end was cut off. Ending it here keeps the next record from being
    // joined to it.
    if (existing.read(1) != "\n") {
      start = "\n";
    }
  } else {
    // A new or empty file starts with the header.
    start = header_ + '\n';
  }
  if (!start.isEmpty()) {
    const Result written = file_.Append(start);
    if (!written) {
      file_.Close();
      return written;
    }
  }
  month_ = month;
  return Result::Ok();
}

}  // namespace tw
