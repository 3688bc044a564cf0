/*
 * Sends one request once connected and gathers the answer through socket signals, so nothing
 * arrives unless the event loop runs. Head and body are cut from the gathered bytes on demand, at
 * the first empty line.
 */
#include "support/HttpGrab.h"

#include <QHostAddress>

#include "support/TestSupport.h"

namespace tw::test {

HttpGrab::HttpGrab(quint16 port, const QByteArray& request, bool reading) {
  QObject::connect(&socket_, &QTcpSocket::connected, [this, request, reading] {
    if (!reading) {
      // Both buffers are kept small so that unread data soon backs up to the server.
      socket_.setReadBufferSize(4096);
      socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    socket_.write(request);
  });
  if (reading) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
  }
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed_ = true; });
  // A refused connection never emits disconnected, so errors must mark the end too.
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this] { closed_ = true; });
  socket_.connectToHost(QHostAddress::LocalHost, port);
}

QByteArray HttpGrab::Head() const {
  const qsizetype end = received_.indexOf("\r\n\r\n");
  return end < 0 ? QByteArray() : received_.first(end + 4);
}

QByteArray HttpGrab::Body() const {
  const qsizetype end = received_.indexOf("\r\n\r\n");
  return end < 0 ? QByteArray() : received_.mid(end + 4);
}

QByteArray HttpGrab::Get(const QByteArray& path, const QByteArray& headers) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n" + headers + "\r\n";
}

bool HttpGrab::WaitForStreams(quint16 port, int timeoutMs) {
  return WaitUntil(
      [port] {
        // Each try is a new connection; a refused one leaves the head empty and counts as not
        // ready.
        HttpGrab head(port, "HEAD /stream.mp3 HTTP/1.0\r\n\r\n");
        WaitUntil([&] { return head.Closed(); }, 5000);
        return head.Head().startsWith("HTTP/1.0 200 ");
      },
      timeoutMs);
}

}  // namespace tw::test
