#include "platform/text/LineFile.h"

#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RegularFile.h"

namespace tw {

std::optional<QStringList> LineFile::Read(const QString& path) {
  const std::optional<QByteArray> bytes = RegularFile::Read(path);
  if (!bytes) {
    return std::nullopt;
  }
  return Split(*bytes);
}

Result LineFile::Write(const QString& path, const QStringList& lines) {
  return AtomicFile::Write(path, Join(lines));
}

QStringList LineFile::Split(QByteArrayView bytes) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.append(Cp1251::Decode(bytes.sliced(start, i - start)));
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
        ++i;
      }
      start = i + 1;
    }
  }
  // A last line without a line break still counts; a final break does not open a new line.
  if (start < n) {
    lines.append(Cp1251::Decode(bytes.sliced(start)));
  }
  return lines;
}

QByteArray LineFile::Join(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += Cp1251::Encode(line);
    out += "\r\n";
  }
  return out;
}

}  // namespace tw
