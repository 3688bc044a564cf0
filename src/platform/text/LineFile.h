#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Result.h"

namespace tw {

// Text files as lists of lines, in Windows-1251: read splitting at CR, LF or CR LF, written
// with CR LF after every line (written atomically).
class LineFile {
 public:
  // Lines of the file, or nullopt when it cannot be read (missing, no access, or not a
  // regular file: a folder, a FIFO).
  static std::optional<QStringList> Read(const QString& path);
  static Result Write(const QString& path, const QStringList& lines);

  static QStringList Split(QByteArrayView bytes);
  static QByteArray Join(const QStringList& lines);
};

}  // namespace tw
