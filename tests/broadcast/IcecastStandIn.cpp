/*
 * Plays the server's side of source and title connections with one thread around poll. Each
 * connection's request is gathered up to its empty line, then either counted as a title request,
 * and answered or held, or accepted as a source whose further bytes are only counted. The serving
 * thread alone touches the client list; other threads see its work through atomic counters.
 */
#include "broadcast/IcecastStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace tw::test {
namespace {

struct Client {
  // -1 marks a connection closed during this pass, to be dropped at the pass's end.
  int fd = -1;
  std::string head;     // the request so far, until its empty line
  bool source = false;  // a source: what follows its request is the stream
  bool held = false;    // a title request left unanswered: what follows is dropped
};

// No length is given, so closing the socket is what ends the body.
constexpr char kTitleTaken[] =
    "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n"
    "<?xml version=\"1.0\"?><iceresponse><return>1</return></iceresponse>";

}  // namespace

IcecastStandIn::IcecastStandIn(Titles titles) : titleAnswers_(titles) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left 0 for the system to choose, and getsockname reads back the choice. If a step
  // fails, port_ stays 0.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::listen(listenFd_, 16) == 0 &&
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
  thread_ = std::thread(&IcecastStandIn::Serve, this);
}

// Serve sees the flag after at most one 20 ms poll; the listening socket is closed only once the
// thread no longer uses it.
IcecastStandIn::~IcecastStandIn() {
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

void IcecastStandIn::Serve() {
  std::vector<Client> clients;
  while (!stop_) {
    // Entry 0 is the listener, so fds[i] belongs to clients[i - 1].
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
    for (const Client& c : clients) {
      fds.push_back({c.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) {
      continue;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        // Added at the end, without an entry in fds, so the pairing holds and it is first read on
        // the next pass.
        clients.push_back({fd, {}, false, false});
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) {
        continue;
      }
      Client& c = clients[i - 1];
      char buffer[16384];
      const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(c.fd);
        c.fd = -1;
        continue;
      }
      if (c.source) {
        streamBytes_ += n;
        continue;
      }
      // Still read, though dropped, so that the peer's closing is noticed.
      if (c.held) {
        continue;
      }
      c.head.append(buffer, std::size_t(n));
      // Searched in all the text so far, as the empty line may be split between two reads.
      const std::size_t end = c.head.find("\r\n\r\n");
      if (end == std::string::npos) {
        continue;
      }
      if (c.head.rfind("GET /admin/metadata", 0) == 0) {
        ++titles_;
        if (titleAnswers_ == Titles::Answered) {
          (void)!::write(c.fd, kTitleTaken, std::strlen(kTitleTaken));
          ::close(c.fd);
          c.fd = -1;
        }
        c.held = true;
        continue;
      }
      // libshout first asks without credentials (how to log in), then as the source.
      c.source = true;
      if (c.head.find("\r\nAuthorization: ") != std::string::npos) {
        ++sources_;
      }
      // Stream bytes may arrive with the request: of 120 bytes with the empty line found at 100,
      // 120 - 100 - 4 = 16 are stream.
      streamBytes_ += (long long)(c.head.size() - end - 4);
      constexpr char kTaken[] = "HTTP/1.0 200 OK\r\n\r\n";
      (void)!::write(c.fd, kTaken, std::strlen(kTaken));
    }
    // Erasing waits until here because doing it inside the loop would shift the indexes.
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
  }
  for (const Client& c : clients) {
    ::close(c.fd);
  }
}

}  // namespace tw::test
