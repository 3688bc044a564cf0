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
  slot.ids.push_back(connection.Id());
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
  // connection's own messages keep theirs), so the last id takes the gap.
  const auto it = std::find(slot.ids.begin(), slot.ids.end(), connection.Id());
  if (it == slot.ids.end()) {
    return;
  }
  *it = slot.ids.back();
  slot.ids.pop_back();
  slot.snapshot.reset();
  --size_;
}

IoSendGroup::Ids IoSendGroup::On(int thread) const {
  if (thread < 0 || static_cast<std::size_t>(thread) >= slots_.size()) {
    return nullptr;
  }
  const Slot& slot = slots_[static_cast<std::size_t>(thread)];
  if (slot.ids.empty()) {
    return nullptr;
  }
  if (!slot.snapshot) {
    slot.snapshot = std::make_shared<const std::vector<quint64>>(slot.ids);
  }
  return slot.snapshot;
}

}  // namespace tw
