#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <thread>

#include "stream/StreamServer.h"

namespace tw::test {

// The play request of an FFmpeg-based player.
extern const QByteArray kBarePlayRequest;

// A player on a bare socket from a loopback address of its own choosing: it sends its request
// and then reads, or not at all (a small receive buffer, so the server's writes back up at
// once).
class BarePlayer {
 public:
  BarePlayer(quint16 port, bool reads, const char* from = "127.0.0.1",
             const QByteArray& request = kBarePlayRequest);
  ~BarePlayer() { Close(false); }
  BarePlayer(const BarePlayer&) = delete;
  BarePlayer& operator=(const BarePlayer&) = delete;

  bool connected() const { return connected_; }
  // What has arrived so far, without waiting.
  qint64 Read();
  // True once the server has closed the connection (what it sent is read first).
  bool ClosedByServer();
  // reset: at once, dropping what the server has sent and the player not read.
  void Close(bool reset);

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  qint64 received_ = 0;
};

// The encoder's part: a packet every interval from a thread of its own until stopped (also
// when a check fails midway).
class BareEncoder {
 public:
  BareEncoder(StreamServer& server, int packetBytes,
              std::chrono::milliseconds interval = std::chrono::milliseconds(2));
  ~BareEncoder() { Stop(); }
  void Stop();

 private:
  std::atomic<bool> feeding_{true};
  std::thread thread_;
};

}  // namespace tw::test
