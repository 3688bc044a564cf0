#include "support/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRandomGenerator>

namespace tw::test {

RefusingPort::RefusingPort() {
  // Below the kernel's range for port 0, as FreePort picks; without SO_REUSEADDR, so no other
  // socket can bind the port while it is held.
  constexpr int kFirst = 20000;
  constexpr int kCount = 12000;
  const int start = int(QRandomGenerator::global()->bounded(kCount));
  for (int i = 0; i < kCount; ++i) {
    const int port = kFirst + (start + i) % kCount;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<unsigned short>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      fd_ = fd;
      port_ = port;
      return;
    }
    ::close(fd);
  }
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

}  // namespace tw::test
