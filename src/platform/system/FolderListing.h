#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tw {

// One folder's entries as a file manager lists them: every name with its own bytes read as
// LocalPath reads them (so a Windows-1251 name shows readably and opens again), whether it is
// a folder (a link is looked through), its size and when it changed. Hidden entries (a name
// starting with ".") are left out. Blocking; any thread.
class FolderListing {
 public:
  struct Entry {
    QString name;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
  };

  // The entries in the order the file system lists them; nullopt when folder cannot be read.
  static std::optional<std::vector<Entry>> Read(const QString& folder);
  // What path names (its name the last part of path), nullopt when nothing is there.
  static std::optional<Entry> About(const QString& path);
};

}  // namespace tw
