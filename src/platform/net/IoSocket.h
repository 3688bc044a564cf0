#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <memory>

#include "platform/net/EpollLoop.h"

namespace tw {

struct IoReadGate;

// One connection's socket as its I/O thread serves it. Made by the pool on the main thread
// before it is handed over; from then on only that thread reads or changes it. The main
// thread keeps it alive in the connection's handle and in the send groups' snapshots, so a
// message to many reaches each recipient through the pointer instead of a look-up by id;
// `gone` tells the thread that the socket has ended meanwhile.
struct IoSocket {
  using Clock = EpollLoop::Clock;

  quint64 id = 0;
  int fd = -1;
  qint64 backlogLimit = 0;
  std::shared_ptr<IoReadGate> gate;
  // Whole messages the kernel has not taken yet; the front one from head on. A list that
  // takes no memory while empty, as almost every player's is (a deque holds half a
  // kilobyte from its start).
  QList<QByteArray> queue;
  qint64 queued = 0;  // of every message in queue, the front one whole
  qsizetype head = 0;
  bool closing = false;   // closed by the station: deliver the queue, then end quietly
  bool shutDown = false;  // our sending side is shut
  bool paused = false;    // reads held back until the main thread catches up
  bool gone = false;      // ended and closed by its thread; nothing more goes to it
  quint32 watched = 0;    // the epoll mask registered; 0 while not registered
  Clock::time_point deadline{};

  qint64 Unsent() const { return queued - head; }
};

}  // namespace tw
