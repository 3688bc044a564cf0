/*
 * Writes and reads CSV one line at a time. Quote turns text into a field, Split cuts a line back
 * into unquoted fields, and Count reads a field as a bounded decimal number. Malformed input to
 * Split or Count yields nullopt, with no partial result.
 */
#include "stats/CsvFields.h"

namespace tw {

QByteArray CsvFields::Quote(const QString& text) {
  QString clean = text;
  for (QChar& c : clean) {
    // A line break inside the text would otherwise split the record in two.
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  QByteArray bytes = clean.toUtf8();
  if (!bytes.contains(',') && !bytes.contains('"')) {
    return bytes;
  }
  // Inner quotes are doubled before wrapping: a"b becomes "a""b".
  bytes.replace("\"", "\"\"");
  return '"' + bytes + '"';
}

std::optional<QList<QByteArray>> CsvFields::Split(QByteArrayView line) {
  QList<QByteArray> fields;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (true) {
    QByteArray field;
    if (i < n && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= n) {
          return std::nullopt;  // the quote is never closed
        }
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field.append('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.append(line[i++]);
      }
      if (i < n && line[i] != ',') {
        return std::nullopt;
      }
    } else {
      const qsizetype comma = line.indexOf(',', i);
      const qsizetype end = comma < 0 ? n : comma;
      field = line.sliced(i, end - i).toByteArray();
      if (field.contains('"')) {
        return std::nullopt;
      }
      i = end;
    }
    fields.append(field);
    // Checked after the append, so "a," gives two fields, the second empty, and an empty line
    // gives one.
    if (i >= n) {
      return fields;
    }
    ++i;  // the comma
  }
}

std::optional<int> CsvFields::Count(QByteArrayView field, int max) {
  // Nine digits reach at most 999999999, so the sum below fits an int.
  if (field.isEmpty() || field.size() > 9) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tw
