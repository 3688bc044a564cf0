/*
 * Guards the paths and the current index with one mutex, held for a single call, so the list may
 * change between two calls.
 */
#include "support/LockedPlayerList.h"

namespace tw {

int LockedPlayerList::Count() const {
  std::lock_guard lock(mutex_);
  return int(paths_.size());
}

QString LockedPlayerList::Path(int i) const {
  std::lock_guard lock(mutex_);
  // An index gone stale after SetPaths gives an empty string.
  return i >= 0 && i < paths_.size() ? paths_.at(i) : QString();
}

int LockedPlayerList::CurrentIndex() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void LockedPlayerList::SetCurrentIndex(int i) {
  std::lock_guard lock(mutex_);
  current_ = i;
}

void LockedPlayerList::SetPaths(const QStringList& paths) {
  std::lock_guard lock(mutex_);
  paths_ = paths;
}

}  // namespace tw
