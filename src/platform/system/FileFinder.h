#pragma once

#include <QString>
#include <functional>

namespace tw {

// The recursive file finder: walks a folder tree and reports each folder it enters and each
// regular file it holds (or link to one). Within a folder the entries come in the order the file
// system lists them; the files of a folder come before the walk goes down into its sub-folders.
// Links to folders are never followed (a link back to a parent cannot loop); a link to a file is
// reported as a file. A folder that cannot be read is skipped, and so is the rest of a folder whose
// listing fails midway. Blocking; runs on the calling thread (any thread) and touches nothing
// shared.
class FileFinder {
 public:
  // folder: the folder's path without a trailing separator. Returns false to end the walk.
  using FolderVisitor = std::function<bool(const QString& folder)>;
  // folder as above and the file's name (a buffer reused for the next file: copy it to keep
  // it). Returns false to end the walk.
  using FileVisitor = std::function<bool(const QString& folder, const QString& name)>;

  // Walks root (its own files only, unless recursive). False when root names no readable
  // folder, true otherwise (also when a visitor ended the walk).
  static bool Walk(const QString& root, bool recursive, const FolderVisitor& enterFolder,
                   const FileVisitor& file);
};

}  // namespace tw
