#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <unordered_map>

namespace tw {

// Whether the radio port takes a new connection in. Every connection costs the station a
// descriptor, and the descriptors are shared with what keeps the broadcast on the air (the next
// track, its files, the station's own sockets), so no one host may hold more than its share
// and the listeners together never take the last few (the reserve). Hosts count by
// AddressKey (an IPv6 host by its /64); the installation's admin addresses are not limited.
//
// Thread contract: the thread that accepts the radio port's connections (the owner's thread
// between runs).
class ConnectionAdmission {
 public:
  struct Limits {
    int perAddress = 0;           // open connections from one host at most; 0: no limit
    int total = 0;                // open connections in all at most; 0: no limit
    long descriptorLimit = 0;     // the process's open-file limit; 0: none checked
    QStringList exemptAddresses;  // exact addresses no per-address limit applies to
  };
  enum class Verdict {
    Taken,
    PastAddressLimit,  // the host holds its share already
    Full,              // the total or the descriptor reserve would be taken
  };

  // Descriptors kept back from the listeners at a process limit of limit: a small share of it,
  // never below what starting the next track and a few of the station's own files and sockets
  // need at once.
  static long ReserveFor(long limit);

  void SetLimits(Limits limits);

  // For a connection just accepted from address (its key AddressKey::Of(address)) as
  // descriptor fd, with open connections already held. A descriptor is the lowest the system
  // had free, so fd at or past the limit less the reserve means that at least that many are in
  // use: the new one would eat into the reserve.
  Verdict Check(const QString& key, const QString& address, int fd, int open) const;
  // Counts a connection taken in, and one closed.
  void Taken(const QString& key);
  void Released(const QString& key);
  int From(const QString& key) const;
  // Whether the address is one no per-address limit applies to.
  bool Exempt(const QString& address) const { return limits_.exemptAddresses.contains(address); }
  // True when descriptor fd is one the listeners may not keep (it lies in the reserve).
  bool InReserve(int fd) const { return ceiling_ > 0 && fd >= ceiling_; }

 private:
  Limits limits_;
  long ceiling_ = 0;  // the first descriptor number the listeners may not have; 0: none
  std::unordered_map<QString, int> perKey_;
};

}  // namespace tw
