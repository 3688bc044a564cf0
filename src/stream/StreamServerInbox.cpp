#include "stream/StreamServerInbox.h"

#include <algorithm>

#include "platform/net/EpollLoop.h"

namespace tw {

StreamServerInbox::StreamServerInbox(int capacity, EpollLoop& wake)
    : wake_(wake), slots_(std::size_t(std::max(capacity, 2))) {}

bool StreamServerInbox::Push(Item item) {
  {
    const std::lock_guard lock(producers_);
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) % slots_.size();
    if (next == tail_.load(std::memory_order_acquire)) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[head] = std::move(item);
    head_.store(next, std::memory_order_release);
  }
  wake_.Wake();
  return true;
}

bool StreamServerInbox::Pop(Item& out) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) {
    return false;
  }
  out = std::move(slots_[tail]);
  slots_[tail] = Item();
  tail_.store((tail + 1) % slots_.size(), std::memory_order_release);
  return true;
}

}  // namespace tw
