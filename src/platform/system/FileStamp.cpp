/*
 * Stamps a regular file through stat, which follows links, so a link gets its target's stamp.
 */
#include "platform/system/FileStamp.h"

#include <sys/stat.h>

#include "platform/system/LocalPath.h"

namespace tw {

std::optional<FileStamp> FileStamp::Of(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || ::stat(LocalPath::Encode(path).constData(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  // Nanoseconds are cut to whole milliseconds: 5 s and 1999999 ns give 5001.
  return FileStamp{qint64(info.st_size),
                   qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000};
}

}  // namespace tw
