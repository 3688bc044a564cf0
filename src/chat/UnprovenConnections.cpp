/*
 * Pairs a list in order of arrival with a map to each list position, so removal needs no search.
 */
#include "chat/UnprovenConnections.h"

namespace tw {

void UnprovenConnections::Add(PeerConnection* connection) {
  // A repeated Add keeps the first arrival time.
  if (Contains(connection)) {
    return;
  }
  order_.push_back({connection, clock_.elapsed()});
  where_.emplace(connection, std::prev(order_.end()));
}

void UnprovenConnections::Remove(PeerConnection* connection) {
  const auto it = where_.find(connection);
  if (it == where_.end()) {
    return;
  }
  order_.erase(it->second);
  where_.erase(it);
}

std::vector<PeerConnection*> UnprovenConnections::OlderThan(qint64 ageMs) const {
  const qint64 now = clock_.elapsed();
  std::vector<PeerConnection*> late;
  for (const Entry& e : order_) {
    // An age equal to ageMs is late: with 30000, 30000 is taken and 29999 ends the walk.
    if (now - e.came < ageMs) {
      break;  // in the order they came: all after this one are younger still
    }
    late.push_back(e.connection);
  }
  return late;
}

}  // namespace tw
