#include "chat/TcpPeer.h"

namespace tw {

TcpPeer::TcpPeer(IoConnection* connection, QObject* parent)
    : PeerConnection(parent), connection_(connection), address_(connection->PeerAddress()) {
  connection->setParent(this);
  connect(connection, &IoConnection::Received, this, [this](const QByteArray& bytes) {
    if (!closed_) {
      emit Received(bytes);
    }
  });
  // A read's reset comes as Failed, then as the close; a broken pipe on a send only closes.
  connect(connection, &IoConnection::Failed, this, [this](int code) {
    if (!closed_) {
      emit Failed(code);
    }
  });
  connect(connection, &IoConnection::Ended, this, &TcpPeer::OnEnded);
}

QString TcpPeer::DottedAddress(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4).toString() : address.toString();
}

bool TcpPeer::Send(const QByteArray& bytes) {
  if (closed_ || !connection_) {
    return true;
  }
  // A peer that falls too far behind is dropped by the connection later, never now, so a
  // walk over all connections holds still.
  return connection_->Write(bytes);
}

void TcpPeer::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (!connection_) {
    return;
  }
  // The server forgets this connection now, but its socket lives on with its I/O thread until
  // the pending sends are out, or the grace time ends for a peer that never reads them.
  connection_->Close(kCloseGraceMs);
}

void TcpPeer::Abort() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (connection_) {
    connection_->Abort();  // the descriptor is closed now, not after a grace time
  }
}

void TcpPeer::OnEnded() {
  if (closed_) {
    return;
  }
  closed_ = true;
  emit ClosedByPeer();
}

}  // namespace tw
