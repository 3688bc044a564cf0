/*
 * Applies listeners that come, go or are replaced wholesale to two tables kept in step, one by id
 * and one counting listeners per address.
 */
#include "chat/StreamClients.h"

namespace tw {

QStringList StreamClients::Get() const {
  QStringList addresses;
  addresses.reserve(Count());
  for (const auto& [id, address] : byId_) {
    addresses.append(address);
  }
  return addresses;
}

bool StreamClients::Apply(const ListenerChange::Entry& entry) {
  if (entry.connected) {
    if (!byId_.emplace(entry.id, entry.address).second) {
      return false;
    }
    ++perAddress_[entry.address];
    return true;
  }
  const auto it = byId_.find(entry.id);
  if (it == byId_.end()) {
    return false;
  }
  const auto count = perAddress_.find(it->second);
  // With two listeners at one address, the first to leave turns 2 into 1; the second makes 0 and
  // removes the key, because Contains tests only whether the key is present.
  if (count != perAddress_.end() && --count.value() <= 0) {
    perAddress_.erase(count);
  }
  byId_.erase(it);
  return true;
}

void StreamClients::Replace(const QStringList& addresses) {
  byId_.clear();
  perAddress_.clear();
  for (const QString& address : addresses) {
    byId_.emplace(ownId_++, address);
    ++perAddress_[address];
  }
  emit Reset();
}

}  // namespace tw
