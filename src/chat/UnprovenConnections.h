#pragma once

#include <QElapsedTimer>
#include <list>
#include <unordered_map>
#include <vector>

namespace tw {

class PeerConnection;

// The connections of a listener server that have not yet shown themselves to be players, in
// the order they came, with the time each came. A silent connection holds a descriptor that
// players need; these are the ones a deadline closes and a newcomer may push out, the oldest
// first. Main thread only.
class UnprovenConnections {
 public:
  UnprovenConnections() { clock_.start(); }

  void Add(PeerConnection* connection);
  // A connection proven, or gone; nothing when it is not held.
  void Remove(PeerConnection* connection);
  bool Contains(PeerConnection* connection) const { return where_.count(connection) > 0; }
  bool IsEmpty() const { return order_.empty(); }
  // The one that came first; null when there is none.
  PeerConnection* Oldest() const { return order_.empty() ? nullptr : order_.front().connection; }
  // Those that came ageMs or more ago, oldest first; they stay held.
  std::vector<PeerConnection*> OlderThan(qint64 ageMs) const;

 private:
  struct Entry {
    PeerConnection* connection;
    qint64 came;  // on clock_
  };
  QElapsedTimer clock_;
  std::list<Entry> order_;
  std::unordered_map<PeerConnection*, std::list<Entry>::iterator> where_;
};

}  // namespace tw
