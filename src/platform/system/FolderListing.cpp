/*
 * Reads a folder, or a single path, into entries of name, kind, size and time. Read and About both
 * reach the disk with the bytes LocalPath::Encode picks, and Read passes each found name through
 * LocalPath::Decode. Both look through a link first and fall back to the link itself when its
 * target cannot be reached.
 */
#include "platform/system/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "platform/system/LocalPath.h"

namespace tw {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::optional<std::vector<FolderListing::Entry>> FolderListing::Read(const QString& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(LocalPath::Encode(folder).constData()));
  if (!dir) {
    return std::nullopt;
  }
  std::vector<Entry> entries;
  while (const dirent* found = ::readdir(dir.get())) {
    if (found->d_name[0] == '.') {
      continue;  // hidden, and "." and ".."
    }
    struct stat info {};
    // Through a link to what it names; a broken link is listed as what it is.
    if (::fstatat(::dirfd(dir.get()), found->d_name, &info, 0) != 0 &&
        ::fstatat(::dirfd(dir.get()), found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone since the listing
    }
    Entry entry;
    entry.name = LocalPath::Decode(found->d_name);
    entry.folder = S_ISDIR(info.st_mode);
    entry.size = entry.folder ? 0 : qint64(info.st_size);
    entry.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<FolderListing::Entry> FolderListing::About(const QString& path) {
  struct stat info {};
  const QByteArray bytes = LocalPath::Encode(path);
  if (path.isEmpty() ||
      (::stat(bytes.constData(), &info) != 0 && ::lstat(bytes.constData(), &info) != 0)) {
    return std::nullopt;
  }
  Entry entry;
  // Without a "/" lastIndexOf gives -1, so mid(0) keeps the whole text: "a/b.mp3" and "b.mp3" both
  // give "b.mp3".
  entry.name = path.mid(path.lastIndexOf(u'/') + 1);
  entry.folder = S_ISDIR(info.st_mode);
  entry.size = entry.folder ? 0 : qint64(info.st_size);
  entry.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
  return entry;
}

}  // namespace tw
