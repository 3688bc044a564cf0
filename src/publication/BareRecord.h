#pragma once

#include <QString>

#include "platform/Result.h"

namespace tw {

// mystation.txt as the start of the broadcast leaves it: the stream URL alone, until a
// publication replaces it with the full address record.
class BareRecord {
 public:
  // "mms://" + address + ":" + radio port text.
  static QString Url(const QString& address, const QString& port);
  // WriteBareRecord: one line, the URL, in the station folder's mystation.txt.
  static Result WriteBareRecord(const QString& folder, const QString& address, const QString& port);
};

}  // namespace tw
