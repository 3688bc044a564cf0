#pragma once

#include <QMutex>
#include <memory>

#include "stream/StationStatus.h"

namespace tw {

// Hands the station's status from the main thread to the stream thread.
//
// Thread contract: Publish is called on the main thread whenever a text, the track, the
// listener count or the on-air state changes; Current is called on the stream thread for each
// request it answers and at each track change. A published snapshot is never changed again, so
// the stream thread reads the one it holds without a lock; only the swap of the pointer is
// under the mutex, and neither side blocks for longer than that swap.
class StationStatusBox {
 public:
  StationStatusBox();

  void Publish(StationStatus status);
  std::shared_ptr<const StationStatus> Current() const;

 private:
  mutable QMutex mutex_;
  std::shared_ptr<const StationStatus> current_;
};

}  // namespace tw
