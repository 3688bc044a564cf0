#pragma once

#include <QString>

#include "platform/Result.h"

namespace tw {

// The file manager's edits of the disk, with the system's own reason when it refuses one.
// Any thread.
class FileSystemEdits {
 public:
  // Renames a file or folder; fails (never replaces) when the new name is taken.
  static Result Rename(const QString& from, const QString& to);
  // Creates one folder (its parent must exist).
  static Result MakeFolder(const QString& path);
};

}  // namespace tw
