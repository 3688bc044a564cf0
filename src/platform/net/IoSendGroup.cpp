#include "platform/net/IoSendGroup.h"

#include <algorithm>

#include "platform/net/IoConnection.h"

namespace tw {

void IoSendGroup::Add(const IoConnection& connection) {
  const auto thread = static_cast<std::size_t>(connection.Thread());
  if (slots_.size() <= thread) {
    slots_.resize(thread + 1);
  }
  Slot& slot = slots_[thread];
  slot.sockets.push_back(connection.Socket());
  slot.snapshot.reset();
  ++size_;
}

void IoSendGroup::Remove(const IoConnection& connection) {
  const auto thread = static_cast<std::size_t>(connection.Thread());
  if (thread >= slots_.size()) {
    return;
  }
  Slot& slot = slots_[thread];
  // Players leave in any order; the order within one thread's list means nothing (each
  // connection's own messages keep theirs), so the last one takes the gap.
  const auto it = std::find(slot.sockets.begin(), slot.sockets.end(), connection.Socket());
  if (it == slot.sockets.end()) {
    return;
  }
  *it = std::move(slot.sockets.back());
  slot.sockets.pop_back();
  slot.snapshot.reset();
  --size_;
}

IoSendGroup::Sockets IoSendGroup::On(int thread) const {
  if (thread < 0 || static_cast<std::size_t>(thread) >= slots_.size()) {
    return nullptr;
  }
  const Slot& slot = slots_[static_cast<std::size_t>(thread)];
  if (slot.sockets.empty()) {
    return nullptr;
  }
  if (!slot.snapshot) {
    slot.snapshot = std::make_shared<const std::vector<std::shared_ptr<IoSocket>>>(slot.sockets);
  }
  return slot.snapshot;
}

}  // namespace tw
