#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// Replaces a file as a whole: the bytes go to a temporary file beside it, are flushed to disk,
// and the temporary is renamed over the target. A crash or a full disk leaves either the old
// file or the new one, never half of either. The error text names the file and gives the
// system's reason.
class AtomicFile {
 public:
  static Result Write(const QString& path, const QByteArray& bytes);
  // Removes the temporaries a write killed before its rename left beside the given files
  // ("NAME.tmp-" and six letters or digits): only those, and only regular files.
  static void RemoveStale(const QString& folder, const QStringList& names);
};

}  // namespace tw
