#include "stream/ConnectionAdmission.h"

#include <algorithm>

namespace tw {

namespace {

// The reserve's bounds: a track start takes a handful of descriptors (the file, its tags, the
// decoder's), the report and the playlist one or two each, the Icecast link and the FTP
// upload a socket each.
constexpr long kMinReserve = 32;
constexpr long kMaxReserve = 1024;
// The share of the limit kept back: 1/64 (312 of 20,000).
constexpr long kReserveShare = 64;

}  // namespace

long ConnectionAdmission::ReserveFor(long limit) {
  return std::clamp(limit / kReserveShare, kMinReserve, kMaxReserve);
}

void ConnectionAdmission::SetLimits(Limits limits) {
  limits_ = std::move(limits);
  ceiling_ = limits_.descriptorLimit > 0
                 ? std::max(0L, limits_.descriptorLimit - ReserveFor(limits_.descriptorLimit))
                 : 0;
}

ConnectionAdmission::Verdict ConnectionAdmission::Check(const QString& key, const QString& address,
                                                        int fd, int open) const {
  if (limits_.perAddress > 0 && From(key) >= limits_.perAddress && !Exempt(address)) {
    return Verdict::PastAddressLimit;
  }
  if ((limits_.total > 0 && open >= limits_.total) || InReserve(fd)) {
    return Verdict::Full;
  }
  return Verdict::Taken;
}

void ConnectionAdmission::Taken(const QString& key) {
  ++perKey_[key];
}

void ConnectionAdmission::Released(const QString& key) {
  const auto it = perKey_.find(key);
  if (it != perKey_.end() && --it->second <= 0) {
    perKey_.erase(it);
  }
}

int ConnectionAdmission::From(const QString& key) const {
  const auto it = perKey_.find(key);
  return it == perKey_.end() ? 0 : it->second;
}

}  // namespace tw
