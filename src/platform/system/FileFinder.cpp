#include "platform/system/FileFinder.h"

#include <QFile>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

QString Text(const fs::path& path) {
  const std::string& native = path.native();
  return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
}

// The entry is a file to report: a regular file, or a link that leads to something that is not
// a folder. The type comes from the listing itself, so most entries cost no extra system call.
bool IsReportedFile(const fs::directory_entry& entry, bool& isFolder) {
  std::error_code ec;
  isFolder = false;
  if (entry.is_symlink(ec)) {
    const fs::file_status target = fs::status(entry.path(), ec);
    return !ec && fs::exists(target) && !fs::is_directory(target);
  }
  if (entry.is_directory(ec)) {
    isFolder = true;
    return false;
  }
  return !ec;
}

}  // namespace

bool FileFinder::Walk(const QString& root, bool recursive, const FolderVisitor& enterFolder,
                      const FileVisitor& file) {
  QString start = root;
  while (start.size() > 1 && start.endsWith(u'/')) {
    start.chop(1);
  }
  const QByteArray rootName = QFile::encodeName(start);
  std::error_code ec;
  if (start.isEmpty() || !fs::is_directory(fs::path(rootName.toStdString()), ec)) {
    return false;
  }
  // Depth first without recursion: a deep tree cannot exhaust the stack.
  std::vector<fs::path> pending{fs::path(rootName.toStdString())};
  std::vector<fs::path> subFolders;
  bool first = true;
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    const QString folderText = Text(folder);
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      if (first) {
        return false;
      }
      continue;  // unreadable: skipped
    }
    first = false;
    if (!enterFolder(folderText)) {
      return true;
    }
    subFolders.clear();
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      bool isFolder = false;
      if (IsReportedFile(entry, isFolder)) {
        if (!file(folderText, Text(entry.path().filename()))) {
          return true;
        }
      } else if (isFolder && recursive) {
        subFolders.push_back(entry.path());
      }
    }
    // Reversed onto the stack, so the first sub-folder listed is walked first.
    pending.insert(pending.end(), subFolders.rbegin(), subFolders.rend());
  }
  return true;
}

}  // namespace tw
