#pragma once

#include <QString>
#include <utility>

namespace tw {

// The files of a fixed name in the station folder (options.ini, playlist.txt, genre.txt,
// mystation.txt, ...): handed to each facet that reads or writes one.
class StationFiles {
 public:
  explicit StationFiles(QString path) : path_(std::move(path)) {}

  const QString& Folder() const { return path_; }
  // A file of the folder by its fixed name.
  QString FilePath(const QString& name) const { return path_ + u'/' + name; }

 private:
  QString path_;
};

}  // namespace tw
