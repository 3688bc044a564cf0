#pragma once

#include <QPointer>
#include <QTcpSocket>

#include "chat/PeerConnection.h"

namespace tw {

// A listener server's connection over a QTcpSocket. The receive buffer is bounded, so a peer
// that floods is held back by TCP rather than growing the station's memory; a peer that stops
// reading while the station keeps sending is dropped once its unsent bytes pass a bound.
class TcpPeer : public PeerConnection {
  Q_OBJECT
 public:
  // Bytes taken from the socket per read at most. Player messages are a few hundred bytes;
  // anything longer is dispatched in pieces, as any split read would be.
  static constexpr qint64 kReceiveLimit = 16 * 1024;
  // Unsent bytes (beyond what the kernel holds) that make a peer too slow to keep: thousands
  // of chat lines it never read, and several times the contact list of 10,000 listeners.
  static constexpr qint64 kSendBacklogLimit = 1024 * 1024;
  // How long a connection closed by the station may take to deliver its last sends.
  static constexpr int kCloseGraceMs = 5000;

  // Takes ownership of an accepted socket.
  TcpPeer(QTcpSocket* socket, QObject* parent);

  QString Address() const override { return address_; }
  bool IsOpen() const override { return !closed_; }
  bool Send(const QByteArray& bytes) override;
  void Close() override;

  // The dotted IPv4 form of an address, also when it is an IPv4-mapped IPv6 address.
  static QString DottedAddress(const QHostAddress& address);

 private:
  void OnReadyRead();
  void OnDisconnected();
  void OnError(QAbstractSocket::SocketError error);
  void DropSlowPeer();

  QPointer<QTcpSocket> socket_;
  QString address_;
  bool closed_ = false;
};

}  // namespace tw
