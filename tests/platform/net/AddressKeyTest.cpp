/*
 * Checks the key under which an address is counted: a whole IPv4 address, or the first 64 bits of
 * an IPv6 one.
 */
#include <gtest/gtest.h>

#include "platform/net/AddressKey.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

TEST(AddressKeyTest, IPv4CountsByAddressAndIPv6ByItsSlash64) {
  struct Case {
    QString address;
    QString key;
  };
  // An IPv4 address mapped into IPv6 shares the plain address's key. In fe80::1:2:3:4 the double
  // colon stands for three zero groups, leaving fe80::/64. Unparsable text is its own key.
  const Case cases[] = {
      {u"192.0.2.7"_s, u"192.0.2.7"_s},
      {u"::ffff:192.0.2.7"_s, u"192.0.2.7"_s},
      {u"2001:db8:1:2:aaaa:bbbb:cccc:dddd"_s, u"2001:db8:1:2::/64"_s},
      {u"2001:db8:1:2::1"_s, u"2001:db8:1:2::/64"_s},
      {u"2001:db8:1:3::1"_s, u"2001:db8:1:3::/64"_s},
      {u"::1"_s, u"::/64"_s},
      {u"fe80::1:2:3:4"_s, u"fe80::/64"_s},
      {u"not an address"_s, u"not an address"_s},
      {u"2001:db8::zz"_s, u"2001:db8::zz"_s},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddressKey::Of(c.address), c.key) << c.address.toStdString();
  }
}

}  // namespace
}  // namespace tw
