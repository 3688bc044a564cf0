#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <unordered_map>

namespace tw {

// How often the secure port starts a TLS session. A handshake costs the stream thread far more
// than serving a listener for a second (a key exchange and a signature), and a client that
// finishes handshakes in a loop holds only one connection at a time, so the limit on open
// connections never stops it. Each host (by AddressKey) gets a bucket of sessions refilled at
// a steady rate, and the port as a whole another: a connection beyond either is closed before
// any of its handshake is done, which costs no more than the accept. A listener's player, a
// page and its status polls stay far below both.
//
// Thread contract: the thread that accepts the radio port's connections.
class HandshakeRate {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    double perAddressBurst = 0;  // sessions a host may start at once; 0: no per-host bound
    double perAddressPerSecond = 0;
    double totalBurst = 0;  // sessions all hosts together may start at once; 0: no bound
    double totalPerSecond = 0;
  };
  enum class Verdict {
    Taken,
    AddressTooFast,  // this host has started its share of sessions
    TotalTooFast,    // the port has
  };

  // Per host: twice the open connections it may hold at once, refilled at a quarter of them a
  // second (16 connections: 32 at once, then 4 a second). The port: 400 at once (a reconnect
  // after a network failure), then 50 a second. A full handshake costs this system's TLS
  // library about 3 ms of CPU with an ECDSA key (bench/tls_flood.sh), so the port's bound keeps
  // handshakes to about a sixth of the thread; a refused connection costs a few microseconds.
  static Limits For(int connectionsPerAddress);

  void SetLimits(const Limits& limits);
  // A secure connection just accepted from the host key; exempt: an address no per-host limit
  // applies to. Taken counts it.
  Verdict Take(const QString& key, bool exempt, Clock::time_point now);
  // Forgets the hosts whose buckets have filled up again, so the table holds only hosts seen
  // in the last few seconds.
  void Forget(Clock::time_point now);

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  static void Refill(Bucket& b, double burst, double perSecond, Clock::time_point now);

  Limits limits_;
  Bucket total_;
  bool totalStarted_ = false;
  std::unordered_map<QString, Bucket> hosts_;
};

}  // namespace tw
