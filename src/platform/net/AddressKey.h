#pragma once

#include <QString>

namespace tw {

// What a limit per address counts by. An IPv4 address is one host (or one household behind its
// router); an IPv6 host is given a whole /64 and may take any address in it at will, so IPv6
// addresses count by their first 64 bits. An IPv4 address written the IPv6 way (::ffff:a.b.c.d)
// counts as the IPv4 address it is.
//
// Thread contract: none; pure functions.
class AddressKey {
 public:
  // address as SocketIo::AddressText shows it. IPv4 stays as it is, IPv6 becomes its prefix
  // with "/64" ("2001:db8:1:2::/64"); text that is neither is its own key.
  static QString Of(const QString& address);
};

}  // namespace tw
