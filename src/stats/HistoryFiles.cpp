#include "stats/HistoryFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "stats/MonthlyCsv.h"

namespace tw {

namespace {

// A piece of a file read at once: large enough for few calls, small enough to stay in cache.
constexpr qint64 kPiece = 1 << 20;

}  // namespace

QStringList HistoryFiles::Covering(const QString& statsFolder, const QString& base, qint64 from,
                                   qint64 to) {
  // A record's file is its local month; a day either side covers any offset from UTC.
  const QDate first = QDateTime::fromSecsSinceEpoch(from - 86400).date();
  const QDate last = QDateTime::fromSecsSinceEpoch(to + 86400).date();
  QStringList paths;
  const QDir dir(statsFolder);
  for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1)) {
    const QString path = dir.filePath(MonthlyCsv::FileName(base, month));
    if (QFileInfo(path).isFile()) {
      paths.append(path);
    }
  }
  return paths;
}

bool HistoryFiles::ReadLines(const QString& path, const std::function<void(QByteArrayView)>& take) {
  if (!QFileInfo(path).isFile()) {
    return false;  // never a FIFO or a device, whose read could block
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  QByteArray carry;       // the start of a line the last piece cut
  bool skipping = false;  // inside an over-long line, until its end
  while (true) {
    const QByteArray piece = file.read(kPiece);
    if (piece.isEmpty()) {
      return true;  // what is left in carry has no line end: cut off, dropped
    }
    qsizetype from = 0;
    while (from < piece.size()) {
      const qsizetype end = piece.indexOf('\n', from);
      if (end < 0) {
        if (!skipping) {
          carry.append(QByteArrayView(piece).sliced(from));
          if (carry.size() > kMaxLine) {
            carry.clear();
            skipping = true;
          }
        }
        break;
      }
      QByteArrayView line = QByteArrayView(piece).sliced(from, end - from);
      if (skipping) {
        skipping = false;
      } else if (!carry.isEmpty()) {
        carry.append(line);
        if (carry.size() <= kMaxLine) {
          take(carry.endsWith('\r') ? QByteArrayView(carry).chopped(1) : QByteArrayView(carry));
        }
        carry.clear();
      } else if (line.size() <= kMaxLine) {
        if (line.endsWith('\r')) {
          line.chop(1);
        }
        take(line);
      }
      from = end + 1;
    }
  }
}

}  // namespace tw
