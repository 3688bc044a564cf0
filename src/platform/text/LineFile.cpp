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

Result LineFile::Write(const QString& path, const QStringList& lines) {
  return AtomicFile::Write(path, Join(lines));
}

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

Result LineFile::WriteList(const QString& path, const QStringList& lines) {
  return AtomicFile::Write(path, JoinList(lines));
}

QByteArray LineFile::JoinList(const QStringList& lines) {
  const bool fits = std::all_of(lines.begin(), lines.end(),
                                [](const QString& line) { return Cp1251::CanEncode(line); });
  if (fits) {
    QByteArray plain = Join(lines);
    // A first name that begins with "п»ї" would read back as the UTF-8 mark.
    if (!plain.startsWith(kUtf8Mark)) {
      return plain;
    }
  }
  QByteArray out(kUtf8Mark);
  for (const QString& line : lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

QStringList LineFile::Split(QByteArrayView bytes) {
  const bool utf8 = bytes.startsWith(QByteArrayView(kUtf8Mark));
  if (utf8) {
    bytes = bytes.sliced(3);
  }
  // A mark at the start of a later line is a character of that line (fromUtf8 would drop it).
  QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                    QStringDecoder::Flag::Stateless);
  const auto decode = [utf8, &fromUtf8](QByteArrayView line) {
    return utf8 ? QString(fromUtf8(line)) : Cp1251::Decode(line);
  };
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
