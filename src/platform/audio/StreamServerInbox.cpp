/*
 * Passes items through a fixed ring by index: Push fills the slot at head_ and then signals
 * wakeFd_, while Pop empties the slot at tail_.
 */
#include "platform/audio/StreamServerInbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tw {

// One slot always stays empty to tell full from empty, so capacity 8 holds 7 items and the minimum
// of 2 holds one.
StreamServerInbox::StreamServerInbox(int capacity)
    : slots_(std::size_t(std::max(capacity, 2))),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StreamServerInbox::~StreamServerInbox() {
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
  }
}

bool StreamServerInbox::Push(Item item) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t next = (head + 1) % slots_.size();
  if (next == tail_.load(std::memory_order_acquire)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  slots_[head] = std::move(item);
  // Release makes the filled slot visible to the acquire load in Pop.
  head_.store(next, std::memory_order_release);
  if (wakeFd_ >= 0) {
    // Non-blocking: the counter cannot realistically saturate, and if it did the consumer is
    // awake anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
  return true;
}

bool StreamServerInbox::Pop(Item& out) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) {
    return false;
  }
  out = std::move(slots_[tail]);
  // Clears what the move left behind before tail_ returns the slot to the producer.
  slots_[tail] = Item();
  tail_.store((tail + 1) % slots_.size(), std::memory_order_release);
  return true;
}

// Call before the Pop loop: draining afterwards could erase the signal of an item pushed in
// between. One read zeroes the count, however many pushes raised it.
void StreamServerInbox::DrainWake() {
  if (wakeFd_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
  }
}

}  // namespace tw
