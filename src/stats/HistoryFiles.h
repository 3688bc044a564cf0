#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

namespace tw {

// Reading the monthly history files back. A line is handed on only when it is whole: the last
// line of a file without its line end is what a crash cut off, and is dropped; so is a line
// longer than any record can be. The files are read in pieces, so a file of any size costs
// bounded memory.
//
// Thread contract: stateless, any thread (the history loader's worker reads with it).
class HistoryFiles {
 public:
  // The longest line a record can take (a title and a path of a few thousand characters).
  static constexpr qsizetype kMaxLine = 64 * 1024;

  // The files of base in statsFolder that may hold records of [from, to) (epoch seconds), in
  // time order; those that do not exist are left out.
  static QStringList Covering(const QString& statsFolder, const QString& base, qint64 from,
                              qint64 to);
  // Hands each whole line of the file (without its line end) to take; false when the file
  // cannot be opened.
  static bool ReadLines(const QString& path, const std::function<void(QByteArrayView)>& take);
};

}  // namespace tw
