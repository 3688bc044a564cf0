#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tw {

// One accepted connection of a listener server, as the servers see it: an address, sends and
// a close; reads and the peer's close come as signals. Main thread only, never blocking.
// TcpPeer is the real one; tests and fuzz targets put fakes in its place.
class PeerConnection : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The remote address as dotted decimal IPv4 text, fixed when the connection was accepted.
  virtual QString Address() const = 0;
  virtual bool IsOpen() const = 0;
  // One send of these bytes. On a connection that is closed it does nothing and succeeds;
  // it fails only when the write fails on a connection still taken as open.
  virtual bool Send(const QByteArray& bytes) = 0;
  // Closes from the station's side. Sends made before are still delivered; nothing is
  // emitted for it (the server runs its close handling itself).
  virtual void Close() = 0;
  // Closes from the station's side at once, dropping what is unsent: a connection refused
  // before its greeting. Nothing is emitted for it.
  virtual void Abort() { Close(); }

 signals:
  // The bytes of one read (one dispatched text).
  void Received(const QByteArray& bytes);
  // The peer closed the connection, or the connection was dropped under the station.
  void ClosedByPeer();
  // A connection error other than the peer's ordinary close, with its code.
  void Failed(int code);
};

}  // namespace tw
