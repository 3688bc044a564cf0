#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <mutex>

#include "stream/ItemRing.h"

namespace tw {

class EpollLoop;

// Carries the encoder's session calls to the stream server thread: a bounded ring, plus the
// wake-up of the server thread's loop.
//
// Thread contract: Push from any thread (the audio engine's, and the main thread's end of a
// session when the engine is stopped); pushes are ordered by a short mutex of their own that
// is never held across anything but the slot's move. Pop from one consumer at a time (the
// server thread while it runs; the owner's thread while no server thread runs, the hand-over
// ordered by the thread's start and join). Push never waits for the consumer: when the ring is
// full the item is dropped and counted.
class StreamServerInbox {
 public:
  struct Item {
    enum class Kind { Start, Packet, Header, End };
    Kind kind = Kind::Packet;
    QByteArray bytes;  // the header (Start, Header) or the packet (Packet)
    int packetSize = 0;
    int bitsPerSecond = 0;
    qint64 sendTimeMs = 0;
  };

  StreamServerInbox(int capacity, EpollLoop& wake);
  StreamServerInbox(const StreamServerInbox&) = delete;
  StreamServerInbox& operator=(const StreamServerInbox&) = delete;

  // Producer side. False (and counted) when the ring is full.
  bool Push(Item item);
  // Consumer side. False when the ring is empty.
  bool Pop(Item& out);
  quint64 Dropped() const { return ring_.Dropped(); }

 private:
  EpollLoop& wake_;
  std::mutex producers_;
  ItemRing<Item> ring_;
};

}  // namespace tw
