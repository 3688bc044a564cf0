#pragma once

#include <QString>
#include <functional>

namespace tw {

// What a listener server takes in before it greets a connection. A silent connection costs
// the station a descriptor for as long as it stays, and the descriptors are shared with the
// tracks, the files and the stream's listeners, so no one host may hold them all.
struct AdmissionLimits {
  // Open connections from one address at most; 0: no limit.
  int perAddress = 0;
  // Open connections in all at most; 0: no limit.
  int total = 0;
  // Addresses no per-address limit applies to (the installation's admin addresses).
  std::function<bool(const QString&)> exempt;
};

}  // namespace tw
