/*
 * Queues items in a bounded ring and wakes the consumer's loop for each accepted one.
 */
#include "stream/StreamServerInbox.h"

#include "platform/net/EpollLoop.h"

namespace tw {

StreamServerInbox::StreamServerInbox(int capacity, EpollLoop& wake)
    : wake_(wake), ring_(capacity) {}

bool StreamServerInbox::Push(Item item) {
  {
    const std::lock_guard lock(producers_);
    if (!ring_.Push(std::move(item))) {
      return false;
    }
  }
  // Comes after the push, so the woken loop finds the item.
  wake_.Wake();
  return true;
}

bool StreamServerInbox::Pop(Item& out) {
  return ring_.Pop(out);
}

}  // namespace tw
