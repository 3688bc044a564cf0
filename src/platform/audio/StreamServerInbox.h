#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <vector>

namespace tw {

// Carries the encoder's session calls from the audio engine thread to the stream server thread:
// a bounded single-producer/single-consumer ring, lock-free, plus an eventfd that wakes the
// server's poll loop.
//
// Thread contract: Push from one producer thread only (the audio engine); Pop and DrainWake from
// one consumer at a time (the server thread while it runs; the owner's thread while no server
// thread runs, the hand-over ordered by the thread's start and join). Push never blocks: when
// the ring is full the item is dropped and counted.
class StreamServerInbox {
 public:
  struct Item {
    enum class Kind { Start, Packet, End };
    Kind kind = Kind::Packet;
    QByteArray bytes;  // the header (Start) or the packet (Packet)
    int packetSize = 0;
    int bitsPerSecond = 0;
    qint64 sendTimeMs = 0;
  };

  explicit StreamServerInbox(int capacity);
  ~StreamServerInbox();
  StreamServerInbox(const StreamServerInbox&) = delete;
  StreamServerInbox& operator=(const StreamServerInbox&) = delete;

  // Producer side. False (and counted) when the ring is full.
  bool Push(Item item);
  // Consumer side. False when the ring is empty.
  bool Pop(Item& out);
  // Consumer side: clears the wake-up so the poll loop sleeps again until the next Push.
  void DrainWake();
  // Readable (for poll/epoll) while pushed items may be waiting; -1 if it could not be made.
  int WakeFd() const { return wakeFd_; }
  quint64 Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::vector<Item> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};  // next slot to fill, written by the producer
  alignas(64) std::atomic<std::size_t> tail_{0};  // next slot to read, written by the consumer
  std::atomic<quint64> dropped_{0};
  int wakeFd_ = -1;
};

}  // namespace tw
