#include "stream/StationStatusBox.h"

#include <QMutexLocker>

namespace tw {

StationStatusBox::StationStatusBox() : current_(std::make_shared<const StationStatus>()) {}

void StationStatusBox::Publish(StationStatus status) {
  // Built outside the lock, so the stream thread waits only for the pointer swap; the old
  // snapshot is released outside it too.
  std::shared_ptr<const StationStatus> next =
      std::make_shared<const StationStatus>(std::move(status));
  QMutexLocker lock(&mutex_);
  current_.swap(next);
}

std::shared_ptr<const StationStatus> StationStatusBox::Current() const {
  QMutexLocker lock(&mutex_);
  return current_;
}

}  // namespace tw
