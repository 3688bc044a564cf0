#pragma once

#include <QString>
#include <QStringList>

#include "publication/RecordContent.h"

namespace tw {

struct PublicationOptions;

// The published record: the stream URL, then for every choice but the address alone its
// marker ("URL", "MSG" or "RDR") and, for the notices, the notice's text.
class AddressRecord {
 public:
  static QStringList Lines(const QString& url, RecordContent content,
                           const PublicationOptions& options);
};

}  // namespace tw
