/*
 * Plays both ends around a stream server for tests: a client on a plain socket and a thread that
 * feeds packets. The constructor binds, connects and sends the request, leaving the outcome in
 * connected_; Read and ClosedByServer then poll without blocking and share one running total and
 * one closed flag. Close sets the descriptor to -1, which later calls check before touching the
 * socket.
 */
#include "stream/BarePlayer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tw::test {

const QByteArray kBarePlayRequest =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: xPlayStrm=1\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Connection: Close\r\n\r\n";

BarePlayer::BarePlayer(quint16 port, bool reads, const char* from, const QByteArray& request) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (!reads) {
    // Set before connect, so the small window already holds when the server starts to send.
    const int small = 2048;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  sockaddr_in source{};
  // The port stays 0, so the kernel picks a free one.
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ =
      ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
      ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd_, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size();
}

qint64 BarePlayer::Read() {
  char buffer[65536];
  ssize_t n;
  while (fd_ >= 0 && (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) {
    if (n == 0) {
      closed_ = true;
      break;
    }
    received_ += n;
  }
  // After a recv of 0 errno is stale, but closed_ is already true by then.
  if (fd_ >= 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    closed_ = true;
  }
  return received_;
}

bool BarePlayer::ClosedByServer() {
  Read();
  return closed_;
}

void BarePlayer::Close(bool reset) {
  if (fd_ < 0) {
    return;
  }
  if (reset) {
    // Linger on with zero seconds makes close() send a reset and drop unsent data.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(fd_);
  fd_ = -1;
}

BareEncoder::BareEncoder(StreamServer& server, int packetBytes, std::chrono::milliseconds interval)
    : thread_([this, &server, packetBytes, interval] {
        qint64 ms = 0;
        while (feeding_.load()) {
          // Stamps count packets, not real time: at 2 ms they run 2, 4, 6.
          server.Packet(QByteArray(packetBytes, 'p'), ms += interval.count());
          std::this_thread::sleep_for(interval);
        }
      }) {}

void BareEncoder::Stop() {
  feeding_.store(false);
  // The destructor calls Stop again; a joined thread is no longer joinable, so that does nothing.
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace tw::test
