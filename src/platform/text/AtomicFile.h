#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Result.h"

namespace tw {

// Replaces a file as a whole: the bytes go to a temporary file beside it, are flushed to disk,
// and the temporary is renamed over the target. A crash or a full disk leaves either the old
// file or the new one, never half of either. The error text is the system's reason.
class AtomicFile {
 public:
  static Result Write(const QString& path, const QByteArray& bytes);
};

}  // namespace tw
