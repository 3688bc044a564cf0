#pragma once

#include <QByteArrayView>
#include <QList>

namespace tw {

// The lines of an HTTP request head, each without its CR (clients end lines with CR LF, a
// tolerant reader also takes a bare LF).
//
// Thread contract: stateless, any thread.
class HttpHeadLines {
 public:
  static QList<QByteArrayView> Split(QByteArrayView head);
  // One header line as its name and value, both trimmed; false for a line without a name
  // before its colon (the request line, junk), which readers pass over.
  static bool Field(QByteArrayView line, QByteArrayView& name, QByteArrayView& value);
};

}  // namespace tw
