/*
 * Parses address text, clears an IPv6 host's half and prints the result as a key.
 */
#include "platform/net/AddressKey.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace tw {

QString AddressKey::Of(const QString& address) {
  const QByteArray text = address.toLatin1();
  in6_addr v6{};
  if (address.contains(u':') && ::inet_pton(AF_INET6, text.constData(), &v6) == 1) {
    char shown[INET6_ADDRSTRLEN] = {};
    // Tested before the clearing below, which would wipe the IPv4 address held in bytes 12 to 15.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      ::inet_ntop(AF_INET, &v6.s6_addr[12], shown, sizeof shown);
      return QString::fromLatin1(shown);
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    ::inet_ntop(AF_INET6, &v6, shown, sizeof shown);
    return QString::fromLatin1(shown) + QStringLiteral("/64");
  }
  return address;
}

}  // namespace tw
