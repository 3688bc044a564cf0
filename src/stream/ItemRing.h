#pragma once

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace tw {

// A bounded lock-free ring of movable items between one producer and one consumer at a time;
// the inboxes of the stream server are built on it. Neither side ever waits: a push into a
// full ring is refused and counted.
//
// Thread contract: Push from one producer at a time (callers with several producers order
// them with a lock of their own); Pop from one consumer at a time. Dropped from any thread.
template <typename T>
class ItemRing {
 public:
  explicit ItemRing(int capacity) : slots_(std::size_t(std::max(capacity, 2))) {}
  ItemRing(const ItemRing&) = delete;
  ItemRing& operator=(const ItemRing&) = delete;

  // False (and counted) when the ring is full.
  bool Push(T item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) % slots_.size();
    if (next == tail_.load(std::memory_order_acquire)) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[head] = std::move(item);
    head_.store(next, std::memory_order_release);
    return true;
  }

  // False when the ring is empty.
  bool Pop(T& out) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) {
      return false;
    }
    out = std::move(slots_[tail]);
    slots_[tail] = T();  // the item's bytes are released here, not when the slot is reused
    tail_.store((tail + 1) % slots_.size(), std::memory_order_release);
    return true;
  }

  quint64 Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::vector<T> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};  // next slot to fill, written by the producer
  alignas(64) std::atomic<std::size_t> tail_{0};  // next slot to read, written by the consumer
  std::atomic<quint64> dropped_{0};
};

}  // namespace tw
