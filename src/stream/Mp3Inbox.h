#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "stream/ItemRing.h"

namespace tw {

class EpollLoop;

// Carries the MP3 encoder's calls to the stream server thread: a bounded lock-free ring with
// one producer and one consumer, plus the wake-up of the server thread's loop.
//
// Thread contract: Push from the MP3 encoder's thread only (one at a time; a later encoder
// thread follows the earlier one's join). Pop from one consumer at a time: the server thread
// while it runs, the owner's thread while none runs (the hand-over ordered by the thread's
// start and join). Push never waits and takes no lock: when the ring is full the item is
// dropped and counted.
class Mp3Inbox {
 public:
  struct Item {
    enum class Kind { Start, Frames, Title, End };
    Kind kind = Kind::Frames;
    QByteArray frames;  // Frames: whole MP3 frames
    QString title;      // Title: "Artist - Title"
    int kbps = 0;       // Start: the stream's bitrate
  };

  Mp3Inbox(int capacity, EpollLoop& wake);
  Mp3Inbox(const Mp3Inbox&) = delete;
  Mp3Inbox& operator=(const Mp3Inbox&) = delete;

  // Producer side. False (and counted) when the ring is full.
  bool Push(Item item);
  // Consumer side. False when the ring is empty.
  bool Pop(Item& out);

 private:
  EpollLoop& wake_;
  ItemRing<Item> ring_;
};

}  // namespace tw
