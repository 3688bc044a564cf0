#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace tw {

// A lock-free ring of samples between exactly one producer thread (a device callback) and
// one consumer thread (the audio engine). Neither side ever waits: a push into a full ring
// keeps what fits and counts the rest as overrun.
template <typename T>
class SpscRing {
 public:
  explicit SpscRing(size_t capacity) : buffer_(RoundUp(capacity)), mask_(buffer_.size() - 1) {}

  size_t Capacity() const { return buffer_.size(); }

  // Producer thread only. Returns how many items were taken.
  size_t Push(const T* items, size_t count) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t room = buffer_.size() - (head - tail);
    const size_t n = std::min(room, count);
    for (size_t i = 0; i < n; ++i) {
      buffer_[(head + i) & mask_] = items[i];
    }
    head_.store(head + n, std::memory_order_release);
    if (n < count) {
      overrun_.fetch_add(count - n, std::memory_order_relaxed);
    }
    return n;
  }

  // Consumer thread only. Returns how many items were copied to out.
  size_t Pop(T* out, size_t count) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t n = std::min(head - tail, count);
    for (size_t i = 0; i < n; ++i) {
      out[i] = buffer_[(tail + i) & mask_];
    }
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }

  // Either thread: a snapshot.
  size_t Available() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }
  size_t Overrun() const { return overrun_.load(std::memory_order_relaxed); }
  // Producer thread: items it chose not to push.
  void CountOverrun(size_t n) { overrun_.fetch_add(n, std::memory_order_relaxed); }

 private:
  static size_t RoundUp(size_t n) {
    size_t c = 1;
    while (c < n) {
      c <<= 1;
    }
    return c;
  }

  std::vector<T> buffer_;
  size_t mask_;
  std::atomic<size_t> head_{0};  // written by the producer
  std::atomic<size_t> tail_{0};  // written by the consumer
  std::atomic<size_t> overrun_{0};
};

}  // namespace tw
