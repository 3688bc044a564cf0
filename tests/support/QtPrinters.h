#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for the Qt types the platform tests compare. Included by every
// test file of this program, so each type prints the same way everywhere.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < lines.size(); ++i) {
    *os << (i ? ", " : "") << '"' << lines[i].toStdString() << '"';
  }
  *os << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.toPercentEncoding(" =[];,.:/\\").toStdString() << '"';
}
