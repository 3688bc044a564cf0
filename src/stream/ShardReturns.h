#pragma once

#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

#include "platform/net/EpollLoop.h"

namespace tw {

class ListenerFeed;

// What the listener threads give back to the stream server's first thread: each listener that
// stopped listening and each connection that closed, so the station's counts, the per-address
// limits and the listener reports stay in one place and exact. A thread hands over a pass's
// worth at once; the first thread's loop is woken when the box was empty.
//
// Thread contract: Give from any listener thread; Take on the first thread. A short mutex
// between them, never held across I/O.
class ShardReturns {
 public:
  struct Item {
    quint64 id = 0;
    QString address;
    QString key;                   // what the per-address limit counted it by
    ListenerFeed* feed = nullptr;  // the feed it listened to (listener)
    int shard = 0;                 // the thread it was handed to
    bool listener = false;         // it stopped listening
    bool closed = false;           // its connection is closed
  };

  explicit ShardReturns(EpollLoop& first) : first_(first) {}

  void Give(std::vector<Item>& items) {
    if (items.empty()) {
      return;
    }
    bool wake;
    {
      const std::lock_guard lock(mutex_);
      wake = items_.empty();
      items_.insert(items_.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
    }
    items.clear();
    if (wake) {
      first_.Wake();
    }
  }

  std::vector<Item> Take() {
    std::vector<Item> items;
    const std::lock_guard lock(mutex_);
    items.swap(items_);
    return items;
  }

 private:
  EpollLoop& first_;
  std::mutex mutex_;
  std::vector<Item> items_;
};

}  // namespace tw
