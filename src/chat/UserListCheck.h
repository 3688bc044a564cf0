#pragma once

#include <QSet>
#include <QString>

namespace tw {

class StreamClients;

// Which identified listeners the user-list check drops over one change of the stream's
// listeners. The check runs after each stream listener that comes or goes while any stream
// listener remains, and drops the rows whose address has no stream listener at that moment.
// Over a change of thousands of listeners this finds the very same rows with one pass over
// the list at the end, instead of a pass per listener: an address is dropped when it had no
// stream listener at any of those moments. Main thread only; one object per change.
class UserListCheck {
 public:
  // After a listener of address came or went: whether the address had listeners before and
  // has now, and how many listeners there are in all now.
  void Step(const QString& address, bool hadListeners, bool hasListeners, int count);
  // Whether any row can be dropped at all.
  bool Checks() const { return anyListeners_; }
  // Whether a row of this address goes; clients: the listeners after the change.
  bool Drops(const QString& address, const StreamClients& clients) const;

 private:
  bool anyListeners_ = false;  // some step left at least one listener: a check ran
  QSet<QString> touched_;      // addresses of the change's listeners
  QSet<QString> absent_;       // touched, without listeners since the last check
  QSet<QString> dropped_;      // touched, without listeners at some check
};

}  // namespace tw
