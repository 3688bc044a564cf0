#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Result.h"

namespace tw {

// Text files as lists of lines, in Windows-1251: read splitting at CR, LF or CR LF, written
// with CR LF after every line (written atomically). A file that begins with the UTF-8
// byte-order mark is read as UTF-8: that is how a list of file names outside Windows-1251 is
// written (WriteList), so no name is ever lost.
class LineFile {
 public:
  // Lines of the file, or nullopt when it cannot be read (missing, no access, or not a
  // regular file: a folder, a FIFO).
  static std::optional<QStringList> Read(const QString& path);
  static Result Write(const QString& path, const QStringList& lines);
  // A list of file names: Windows-1251 when every line fits it, else UTF-8 with the mark.
  static Result WriteList(const QString& path, const QStringList& lines);

  static QStringList Split(QByteArrayView bytes);
  static QByteArray Join(const QStringList& lines);
  static QByteArray JoinList(const QStringList& lines);
};

}  // namespace tw
