#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Result.h"

namespace tw {

// Text files as lists of lines, in Windows-1251: read splitting at CR, LF or CR LF, written
// with CR LF after every line (written atomically). Lists of file names (the playlist files)
// may instead be UTF-8 behind the byte-order mark: that is how WriteList writes a list that
// holds a name outside Windows-1251, so no name is ever lost; ReadList takes both.
class LineFile {
 public:
  // Lines of the file, or nullopt when it cannot be read (missing, no access, or not a
  // regular file: a folder, a FIFO).
  static std::optional<QStringList> Read(const QString& path);
  // A list of file names: UTF-8 after the byte-order mark, else Windows-1251.
  static std::optional<QStringList> ReadList(const QString& path);
  static Result Write(const QString& path, const QStringList& lines);
  // A list of file names: Windows-1251 when every line fits it, else UTF-8 with the mark.
  static Result WriteList(const QString& path, const QStringList& lines);

  static QStringList Split(QByteArrayView bytes);
  static QStringList SplitList(QByteArrayView bytes);
  static QByteArray Join(const QStringList& lines);
  static QByteArray JoinList(const QStringList& lines);

 private:
  static QStringList SplitAs(QByteArrayView bytes, QString (*decode)(QByteArrayView));
};

}  // namespace tw
