/*
 * Guards the paths and the current position with one mutex, taken anew by each call, so two calls
 * in a row may see different lists. Edits here leave the position alone; when it falls past the
 * end, Path returns an empty string. Edits at an index rely on the caller for a valid one.
 */
#include "playlist/AudioPlayList.h"

namespace tw {

int AudioPlayList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(paths_.size());
}

QString AudioPlayList::Path(int i) const {
  std::lock_guard lock(mutex_);
  return i >= 0 && i < paths_.size() ? paths_.at(i) : QString();
}

int AudioPlayList::CurrentIndex() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void AudioPlayList::SetCurrentIndex(int i) {
  std::lock_guard lock(mutex_);
  // 65536 is stored as 0 and -1 as 65535.
  current_ = static_cast<quint16>(i);
}

QStringList AudioPlayList::Paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void AudioPlayList::Append(const QString& path) {
  std::lock_guard lock(mutex_);
  paths_.append(path);
}

void AudioPlayList::Insert(int i, const QString& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(i, path);
}

void AudioPlayList::RemoveAt(int i) {
  std::lock_guard lock(mutex_);
  paths_.removeAt(i);
}

void AudioPlayList::RemoveRange(int first, int count) {
  std::lock_guard lock(mutex_);
  paths_.remove(first, count);
}

void AudioPlayList::Move(int from, int to) {
  std::lock_guard lock(mutex_);
  // The target index counts in the list without the moved entry: from 0 to 2 turns A B C D into B
  // C A D.
  paths_.move(from, to);
}

void AudioPlayList::Replace(int i, const QString& path) {
  std::lock_guard lock(mutex_);
  paths_[i] = path;
}

void AudioPlayList::Assign(QStringList paths) {
  std::lock_guard lock(mutex_);
  paths_ = std::move(paths);
}

void AudioPlayList::Clear() {
  std::lock_guard lock(mutex_);
  paths_.clear();
}

}  // namespace tw
