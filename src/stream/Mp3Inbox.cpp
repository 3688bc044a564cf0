/*
 * Couples the ring to the consumer's loop.
 */
#include "stream/Mp3Inbox.h"

#include "platform/net/EpollLoop.h"

namespace tw {

Mp3Inbox::Mp3Inbox(int capacity, EpollLoop& wake) : wake_(wake), ring_(capacity) {}

bool Mp3Inbox::Push(Item item) {
  if (!ring_.Push(std::move(item))) {
    return false;
  }
  // Waking comes after storing, so the woken consumer can find the item.
  wake_.Wake();
  return true;
}

bool Mp3Inbox::Pop(Item& out) {
  return ring_.Pop(out);
}

}  // namespace tw
