/*
 * Keeps the genre as a text file of one line, going through LineFile both ways.
 */
#include "settings/GenreFile.h"

#include <QFileInfo>

#include "platform/text/LineFile.h"

namespace tw {

std::optional<QString> GenreFile::Read(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    return std::nullopt;
  }
  const std::optional<QStringList> lines = LineFile::Read(path);
  // A file that exists but cannot be read also gives nullopt.
  if (!lines) {
    return std::nullopt;
  }
  return lines->isEmpty() ? QString() : lines->first();
}

Result GenreFile::Write(const QString& path, const QString& genre) {
  return LineFile::Write(path, {genre});
}

}  // namespace tw
