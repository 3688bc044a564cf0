#pragma once

#include <QString>

namespace tw {

// The machine's own IPv4 address as the station shows and publishes it.
class LocalAddress {
 public:
  // The host name (at most 64 characters) resolved for IPv4; the last address of the
  // resolver's list in dotted form; empty when the name does not resolve.
  static QString LocalIPAddress();
  // The same rule for a given name (so tests can use names that do or do not resolve).
  static QString Resolve(const QString& hostName);
};

}  // namespace tw
