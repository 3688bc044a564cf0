#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QtGlobal>

namespace tw::test {

// A raw HTTP client on loopback: sends one request as given and keeps every byte of the
// answer, so a test sees the head and the body exactly as the server wrote them. It reads on
// the test's event loop (WaitUntil).
class HttpGrab {
 public:
  // With reading off the client reads nothing after its request: a listener that stalled.
  HttpGrab(quint16 port, const QByteArray& request, bool reading = true);

  const QByteArray& Received() const { return received_; }
  bool Closed() const { return closed_; }
  // The head up to and with its empty line, and the bytes after it ("" until it is complete).
  QByteArray Head() const;
  QByteArray Body() const;
  void Close() { socket_.abort(); }

  // "GET path HTTP/1.1" with a host and the extra header lines (each ending in CR LF).
  static QByteArray Get(const QByteArray& path, const QByteArray& headers = {});

  // Waits until the port serves streams: a moment after the broadcast's first item on a busy
  // machine, once the Windows Media session has reached it (before that a listener is told
  // 503). False when it does not within timeoutMs.
  static bool WaitForStreams(quint16 port, int timeoutMs = 20000);

 private:
  QTcpSocket socket_;
  QByteArray received_;
  bool closed_ = false;
};

}  // namespace tw::test
