/*
 * Keeps loudness by path behind a mutex, with a generation number that tells readers when to look
 * again.
 */
#include "platform/audio/LoudnessTable.h"

namespace tw {

void LoudnessTable::Put(const QString& path, TrackLoudness loudness) {
  {
    std::lock_guard lock(mutex_);
    known_.insert(path, loudness);
  }
  // Raised after the insert, so a reader seeing the new number can find the loudness stored.
  generation_.fetch_add(1, std::memory_order_release);
}

void LoudnessTable::Remove(const QString& path) {
  std::lock_guard lock(mutex_);
  known_.remove(path);
}

std::optional<TrackLoudness> LoudnessTable::Find(const QString& path) const {
  std::lock_guard lock(mutex_);
  const auto it = known_.constFind(path);
  if (it == known_.constEnd()) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace tw
