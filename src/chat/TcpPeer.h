#pragma once

#include <QHostAddress>

#include "chat/PeerConnection.h"
#include "platform/net/LeanTcpConnection.h"

namespace tw {

// A listener server's connection over a lean TCP connection (no per-socket buffers beyond
// what the kernel did not take). Reads are bounded, so a peer that floods is held back by
// TCP rather than growing the station's memory; a peer that stops reading while the station
// keeps sending is dropped once its unsent bytes pass a bound.
class TcpPeer : public PeerConnection {
  Q_OBJECT
 public:
  // Bytes taken from the socket per read at most.
  static constexpr qint64 kReceiveLimit = LeanTcpConnection::kReceiveLimit;
  // Unsent bytes that make a peer too slow to keep.
  static constexpr qint64 kSendBacklogLimit = LeanTcpConnection::kSendBacklogLimit;
  // How long a connection closed by the station may take to deliver its last sends.
  static constexpr int kCloseGraceMs = LeanTcpConnection::kCloseGraceMs;

  // Takes ownership of an accepted connection.
  TcpPeer(LeanTcpConnection* connection, QObject* parent);

  QString Address() const override { return address_; }
  bool IsOpen() const override { return !closed_ && connection_ && connection_->IsOpen(); }
  bool Send(const QByteArray& bytes) override;
  void Close() override;
  void Abort() override;

  // The dotted IPv4 form of an address, also when it is an IPv4-mapped IPv6 address.
  static QString DottedAddress(const QHostAddress& address);

 private:
  void OnEnded();

  LeanTcpConnection* connection_;  // a child until Close hands it to the server
  QString address_;
  bool closed_ = false;
};

}  // namespace tw
