#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

namespace tw {

class IoConnection;
struct IoSocket;

// The connections a message to all goes to, kept by I/O thread as it changes, so that a
// message to thousands of players costs the main thread one hand-over per thread instead of
// a walk over every connection, and the thread one send per recipient, through the socket
// itself, instead of a look-up by id besides. Each thread's list is handed over as a shared
// immutable snapshot; a change makes a new snapshot for the next message, never touching one
// a thread still reads.
//
// Thread contract: main thread only (the snapshots it hands out may be read on any thread).
class IoSendGroup {
 public:
  using Sockets = std::shared_ptr<const std::vector<std::shared_ptr<IoSocket>>>;

  void Add(const IoConnection& connection);
  void Remove(const IoConnection& connection);
  // The sockets of the group's connections on an I/O thread; null when it has none there.
  Sockets On(int thread) const;
  int Size() const { return size_; }

 private:
  struct Slot {
    std::vector<std::shared_ptr<IoSocket>> sockets;
    mutable Sockets snapshot;  // of sockets; null when stale
  };
  std::vector<Slot> slots_;
  int size_ = 0;
};

}  // namespace tw
