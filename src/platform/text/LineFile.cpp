#include "platform/text/LineFile.h"

#include <QStringDecoder>
#include <algorithm>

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

std::optional<QStringList> LineFile::ReadList(const QString& path) {
  const std::optional<QByteArray> bytes = RegularFile::Read(path);
  if (!bytes) {
    return std::nullopt;
  }
  return SplitList(*bytes);
}

Result LineFile::Write(const QString& path, const QStringList& lines) {
  return AtomicFile::Write(path, Join(lines));
}

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// One line of UTF-8, a mark at its start kept as a character: the file's own mark is taken
// off once, before the lines, so a name that begins with one survives.
QString Utf8Line(QByteArrayView line) {
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(line);
}

}  // namespace

Result LineFile::WriteList(const QString& path, const QStringList& lines) {
  return AtomicFile::Write(path, JoinList(lines));
}

QByteArray LineFile::JoinList(const QStringList& lines) {
  const bool fits = std::all_of(lines.begin(), lines.end(),
                                [](const QString& line) { return Cp1251::CanEncode(line); });
  // Windows-1251 text that happens to begin with the mark's bytes ("п»ї") would be read as
  // UTF-8: such a list is written in UTF-8 too.
  if (QByteArray plain = Join(lines); fits && !plain.startsWith(kUtf8Mark)) {
    return plain;
  }
  QByteArray out(kUtf8Mark);
  for (const QString& line : lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

QStringList LineFile::Split(QByteArrayView bytes) {
  return SplitAs(bytes, Cp1251::Decode);
}

QStringList LineFile::SplitList(QByteArrayView bytes) {
  const QByteArrayView mark(kUtf8Mark);
  if (!bytes.startsWith(mark)) {
    return Split(bytes);
  }
  return SplitAs(bytes.sliced(mark.size()), Utf8Line);
}

QStringList LineFile::SplitAs(QByteArrayView bytes, QString (*decode)(QByteArrayView)) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.append(decode(bytes.sliced(start, i - start)));
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
        ++i;
      }
      start = i + 1;
    }
  }
  // A last line without a line break still counts; a final break does not open a new line.
  if (start < n) {
    lines.append(decode(bytes.sliced(start)));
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
