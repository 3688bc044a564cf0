/*
 * Keeps listeners by id, with a count per address that changes in step, so one arrival or
 * departure never walks the list.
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
    // A repeated id leaves everything as it was, so its address is not counted twice.
    if (!byId_.emplace(entry.id, entry.address).second) {
      return false;
    }
    ++perAddress_[entry.address];
    if (entry.details) {
      details_.emplace(entry.id, entry.details);
    }
    return true;
  }
  const auto it = byId_.find(entry.id);
  if (it == byId_.end()) {
    return false;
  }
  const auto count = perAddress_.find(it->second);
  // Contains tests for the key, so an address must go at zero: 2 becomes 1 and stays, 1 becomes 0
  // and is erased.
  if (count != perAddress_.end() && --count.value() <= 0) {
    perAddress_.erase(count);
  }
  byId_.erase(it);
  details_.erase(entry.id);
  return true;
}

std::shared_ptr<const ListenerDetails> StreamClients::Details(quint64 id) const {
  const auto it = details_.find(id);
  return it == details_.end() ? nullptr : it->second;
}

void StreamClients::Replace(const QStringList& addresses) {
  byId_.clear();
  details_.clear();
  perAddress_.clear();
  for (const QString& address : addresses) {
    // ownId_ runs on across calls, so ids from a replaced list do not return.
    byId_.emplace(ownId_++, address);
    ++perAddress_[address];
  }
  emit Reset();
}

}  // namespace tw
