#include "platform/system/FileFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QStringDecoder>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/LocalPath.h"
#include "platform/text/Cp1251.h"

namespace tw {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// What a listed entry is. The type comes from the listing itself where the file system gives
// it, so most entries cost no system call of their own; a link is looked through once, to
// tell a link to a file (reported) from a link to a folder (never followed).
enum class Kind { kFile, kFolder, kOther };

Kind KindOf(DIR* dir, const dirent* entry) {
  unsigned char type = entry->d_type;
  struct stat info {};
  if (type == DT_UNKNOWN) {
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return Kind::kOther;
    }
    type = S_ISDIR(info.st_mode)   ? DT_DIR
           : S_ISLNK(info.st_mode) ? DT_LNK
           : S_ISREG(info.st_mode) ? DT_REG
                                   : DT_UNKNOWN;
  }
  switch (type) {
    case DT_REG:
      return Kind::kFile;
    case DT_DIR:
      return Kind::kFolder;
    case DT_LNK:
      return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)
                 ? Kind::kFile
                 : Kind::kOther;
    default:
      return Kind::kOther;
  }
}

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool FileFinder::Walk(const QString& root, bool recursive, const FolderVisitor& enterFolder,
                      const FileVisitor& file) {
  QString start = root;
  while (start.size() > 1 && start.endsWith(u'/')) {
    start.chop(1);
  }
  if (start.isEmpty()) {
    return false;
  }
  // Depth first without recursion: a deep tree cannot exhaust the stack.
  std::vector<std::string> pending{LocalPath::Encode(start).toStdString()};
  std::vector<std::string> subFolders;
  // Stateless: a name that ends inside a character is an error, never kept for the next one.
  QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString name;  // one buffer for every entry's name
  bool first = true;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    const DirHandle dir(::opendir(folder.c_str()));
    if (!dir) {
      if (first) {
        return false;
      }
      continue;  // unreadable: skipped
    }
    first = false;
    const QString folderText = LocalPath::Decode(folder);
    if (!enterFolder(folderText)) {
      return true;
    }
    const std::string prefix = folder == "/" ? folder : folder + '/';
    subFolders.clear();
    // A listing that fails midway ends like a finished one: what it gave is reported.
    while (const dirent* entry = ::readdir(dir.get())) {
      if (IsDotEntry(entry->d_name)) {
        continue;
      }
      const Kind kind = KindOf(dir.get(), entry);
      if (kind == Kind::kFile) {
        const QByteArrayView bytes(entry->d_name);
        decode.resetState();        // a broken name leaves nothing behind for the next
        name.resize(bytes.size());  // a UTF-16 name is never longer than its bytes
        QChar* end = decode.appendToBuffer(name.data(), bytes);
        name.truncate(end - name.constData());
        if (decode.hasError()) {
          name = Cp1251::Decode(bytes);  // as LocalPath reads it, so the name opens again
        }
        if (!file(folderText, name)) {
          return true;
        }
      } else if (kind == Kind::kFolder && recursive) {
        subFolders.push_back(prefix + entry->d_name);
      }
    }
    // Reversed onto the stack, so the first sub-folder listed is walked first.
    pending.insert(pending.end(), subFolders.rbegin(), subFolders.rend());
  }
  return true;
}

}  // namespace tw
