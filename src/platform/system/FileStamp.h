#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tw {

// What a regular file is now, by its size and modification time: a file whose stamp differs
// from the one it had is another file as far as anything measured of it goes.
struct FileStamp {
  qint64 size = -1;
  qint64 modifiedMs = 0;  // since the epoch

  bool operator==(const FileStamp&) const = default;

  // The stamp of the regular file the path names (its own bytes, as LocalPath finds them);
  // none for anything else or nothing. Any thread.
  static std::optional<FileStamp> Of(const QString& path);
};

}  // namespace tw
