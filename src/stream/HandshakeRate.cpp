/*
 * Limits session starts with token buckets, one per host key and one for the whole port, each
 * refilled from the time passed since it was last touched. Take checks the host's bucket before
 * the port's and spends from them only when neither refuses.
 */
#include "stream/HandshakeRate.h"

#include <algorithm>

namespace tw {

namespace {

constexpr double kTotalBurst = 400;
constexpr double kTotalPerSecond = 50;

}  // namespace

HandshakeRate::Limits HandshakeRate::For(int connectionsPerAddress) {
  Limits l;
  // Without a positive count the per-host values stay 0, which Take reads as no per-host bound.
  if (connectionsPerAddress > 0) {
    l.perAddressBurst = 2.0 * connectionsPerAddress;
    l.perAddressPerSecond = connectionsPerAddress / 4.0;
  }
  l.totalBurst = kTotalBurst;
  l.totalPerSecond = kTotalPerSecond;
  return l;
}

void HandshakeRate::SetLimits(const Limits& limits) {
  limits_ = limits;
  totalStarted_ = false;
  hosts_.clear();
}

void HandshakeRate::Refill(Bucket& b, double burst, double perSecond, Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - b.at).count();
  if (seconds > 0) {
    b.tokens = std::min(burst, b.tokens + seconds * perSecond);
  }
  b.at = now;
}

HandshakeRate::Verdict HandshakeRate::Take(const QString& key, bool exempt, Clock::time_point now) {
  Bucket* host = nullptr;
  if (limits_.perAddressBurst > 0 && !exempt) {
    auto [it, added] = hosts_.try_emplace(key);
    host = &it->second;
    if (added) {
      host->tokens = limits_.perAddressBurst;
      host->at = now;
    }
    Refill(*host, limits_.perAddressBurst, limits_.perAddressPerSecond, now);
    // Tokens are fractions: at 4 a second an emptied bucket reaches 1 again after 250 ms.
    if (host->tokens < 1) {
      return Verdict::AddressTooFast;
    }
  }
  if (limits_.totalBurst > 0) {
    if (!totalStarted_) {
      total_ = {limits_.totalBurst, now};
      totalStarted_ = true;
    }
    Refill(total_, limits_.totalBurst, limits_.totalPerSecond, now);
    if (total_.tokens < 1) {
      return Verdict::TotalTooFast;
    }
    total_.tokens -= 1;
  }
  // Spent last, so a connection refused by the port's bucket costs its host no token.
  if (host != nullptr) {
    host->tokens -= 1;
  }
  return Verdict::Taken;
}

void HandshakeRate::Forget(Clock::time_point now) {
  for (auto it = hosts_.begin(); it != hosts_.end();) {
    Refill(it->second, limits_.perAddressBurst, limits_.perAddressPerSecond, now);
    // A full bucket equals the one Take would create afresh, so erasing it loses nothing.
    it = it->second.tokens >= limits_.perAddressBurst ? hosts_.erase(it) : std::next(it);
  }
}

}  // namespace tw
