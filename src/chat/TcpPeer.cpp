#include "chat/TcpPeer.h"

#include <QHostAddress>
#include <QTimer>

namespace tw {

TcpPeer::TcpPeer(QTcpSocket* socket, QObject* parent)
    : PeerConnection(parent), socket_(socket), address_(DottedAddress(socket->peerAddress())) {
  socket->setParent(this);
  socket->setReadBufferSize(kReceiveLimit);
  connect(socket, &QTcpSocket::readyRead, this, &TcpPeer::OnReadyRead);
  connect(socket, &QTcpSocket::disconnected, this, &TcpPeer::OnDisconnected);
  connect(socket, &QTcpSocket::errorOccurred, this, &TcpPeer::OnError);
}

QString TcpPeer::DottedAddress(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4).toString() : address.toString();
}

bool TcpPeer::Send(const QByteArray& bytes) {
  if (closed_ || !socket_) {
    return true;
  }
  if (socket_->state() != QAbstractSocket::ConnectedState || socket_->write(bytes) < 0) {
    return false;
  }
  if (socket_->bytesToWrite() > kSendBacklogLimit) {
    // Never wait for a slow reader; drop it once the current handler has finished.
    closed_ = true;
    QMetaObject::invokeMethod(this, &TcpPeer::DropSlowPeer, Qt::QueuedConnection);
  }
  return true;
}

void TcpPeer::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (!socket_) {
    return;
  }
  // The server forgets this connection now, but the socket lives on (under the server) until
  // its pending sends are out, or the grace time ends for a peer that never reads them.
  QTcpSocket* socket = socket_;
  socket->disconnect(this);
  socket->setParent(parent());
  socket_ = nullptr;
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kCloseGraceMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  socket->disconnectFromHost();
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
  }
}

void TcpPeer::OnReadyRead() {
  if (closed_ || !socket_) {
    if (socket_) {
      socket_->readAll();  // nothing more is dispatched for a closed connection
    }
    return;
  }
  const QByteArray bytes = socket_->readAll();
  if (!bytes.isEmpty()) {
    emit Received(bytes);
  }
}

void TcpPeer::OnDisconnected() {
  if (closed_) {
    return;
  }
  closed_ = true;
  emit ClosedByPeer();
}

void TcpPeer::OnError(QAbstractSocket::SocketError error) {
  // The peer's ordinary close is no error; the disconnection follows it.
  if (error == QAbstractSocket::RemoteHostClosedError || closed_) {
    return;
  }
  emit Failed(static_cast<int>(error));
}

void TcpPeer::DropSlowPeer() {
  if (socket_) {
    socket_->abort();
  }
  emit ClosedByPeer();
}

}  // namespace tw
