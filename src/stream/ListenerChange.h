#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "stream/ListenerDetails.h"

namespace tw {

// Stream listeners that came and went, in the order they did, handed to the main thread as
// one change per wake-up: the main thread's work follows the changes, never the number of
// listeners. A listener is known by its id (unique for the server's lifetime, counting up in
// order of connection) and shown by its address.
struct ListenerChange {
  struct Entry {
    quint64 id = 0;
    QString address;
    bool connected = true;  // false: the listener went
    // A connect's details (a leave carries none); bytesSent goes on changing.
    std::shared_ptr<const ListenerDetails> details{};
  };
  std::vector<Entry> entries;

  bool IsEmpty() const { return entries.empty(); }
};

}  // namespace tw
