#include "platform/system/LocalAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>

namespace tw {
namespace {

// The host name is read into a buffer of this many characters, as the station always has.
constexpr size_t kMaxHostName = 64;

}  // namespace

QString LocalAddress::LocalIPAddress() {
  char name[kMaxHostName + 1] = {};
  if (::gethostname(name, kMaxHostName) != 0) {
    return QString();
  }
  name[kMaxHostName] = '\0';
  return Resolve(QString::fromLocal8Bit(name));
}

QString LocalAddress::Resolve(const QString& hostName) {
  if (hostName.isEmpty()) {
    return QString();
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* list = nullptr;
  if (::getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &list) != 0) {
    return QString();
  }
  const sockaddr_in* last = nullptr;
  for (const addrinfo* p = list; p != nullptr; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addr != nullptr &&
        p->ai_addrlen >= socklen_t(sizeof(sockaddr_in))) {
      last = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
    }
  }
  QString dotted;
  char text[INET_ADDRSTRLEN] = {};
  if (last != nullptr && ::inet_ntop(AF_INET, &last->sin_addr, text, sizeof text) != nullptr) {
    dotted = QString::fromLatin1(text);
  }
  ::freeaddrinfo(list);
  return dotted;
}

}  // namespace tw
