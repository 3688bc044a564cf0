#pragma once

namespace tw {

// How long one network exchange may take before it is given up, so a dead server can never
// hold a transfer (and the station waiting for it) forever.
struct TransferLimits {
  static constexpr int kConnectMs = 15000;   // a server that does not take the call in 15 s
  static constexpr int kTransferMs = 60000;  // a whole exchange, log-in to close, in 60 s

  int connectMs = kConnectMs;
  int transferMs = kTransferMs;
};

}  // namespace tw
