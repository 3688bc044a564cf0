#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace tw {

// One line of the history files as comma-separated fields (RFC 4180 quoting: a field holding
// a comma or a quote is quoted, its quotes doubled). A record is always one line: a line
// break or another control character in a text becomes a blank, so a reader never has to join
// lines and one damaged line damages one record.
//
// Thread contract: stateless, any thread.
class CsvFields {
 public:
  // A text as one field, UTF-8.
  static QByteArray Quote(const QString& text);
  // The fields of one line (without its line end), unquoted; none when a quote is left open
  // or a quoted field runs on into text after its closing quote.
  static std::optional<QList<QByteArray>> Split(QByteArrayView line);
  // A whole number field of 0..max written in plain decimal; none for anything else.
  static std::optional<int> Count(QByteArrayView field, int max);
};

}  // namespace tw
