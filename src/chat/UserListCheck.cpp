#include "chat/UserListCheck.h"

#include "chat/StreamClients.h"

namespace tw {

void UserListCheck::Step(const QString& address, bool hadListeners, bool hasListeners, int count) {
  if (!touched_.contains(address)) {
    touched_.insert(address);
    if (!hadListeners && anyListeners_) {
      dropped_.insert(address);  // absent at a check before this change of it
    }
  }
  if (hasListeners) {
    absent_.remove(address);
  } else if (!dropped_.contains(address)) {
    absent_.insert(address);
  }
  if (count >= 1) {
    anyListeners_ = true;
    dropped_.unite(absent_);
    absent_.clear();
  }
}

bool UserListCheck::Drops(const QString& address, const StreamClients& clients) const {
  if (dropped_.contains(address)) {
    return true;
  }
  // An address none of the change's listeners had was absent at every check, or at none.
  return anyListeners_ && !touched_.contains(address) && !clients.Contains(address);
}

}  // namespace tw
