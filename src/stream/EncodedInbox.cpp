/*
 * Queues the item before waking the loop, so the woken thread can find it; a full ring wakes
 * nobody.
 */
#include "stream/EncodedInbox.h"

#include "platform/net/EpollLoop.h"

namespace tw {

EncodedInbox::EncodedInbox(int capacity, EpollLoop& wake) : wake_(wake), ring_(capacity) {}

bool EncodedInbox::Push(Item item) {
  if (!ring_.Push(std::move(item))) {
    return false;
  }
  wake_.Wake();
  return true;
}

bool EncodedInbox::Pop(Item& out) {
  return ring_.Pop(out);
}

}  // namespace tw
