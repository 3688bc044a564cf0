/*
 * Checks how new connections are admitted by host share, total and descriptor number. One test
 * compares the descriptor reserve with known limits; the other sets limits, counts two connections
 * for a host, and runs a table of checks against that state. The releases at the end depend on
 * those two counts.
 */
#include <gtest/gtest.h>

#include "stream/ConnectionAdmission.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Verdict = ConnectionAdmission::Verdict;

TEST(ConnectionAdmissionTest, ReserveIsASmallShareOfTheLimitWithinBounds) {
  struct Case {
    long limit;
    long reserve;
  };
  // The values fit a 64th of the limit, kept between 32 and 1024: 256 / 64 = 4 is raised to 32,
  // 20000 / 64 gives 312, and 1048576 / 64 = 16384 is cut to 1024.
  const Case cases[] = {{256, 32}, {1024, 32}, {20000, 312}, {65536, 1024}, {1048576, 1024}};
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectionAdmission::ReserveFor(c.limit), c.reserve) << c.limit;
  }
}

TEST(ConnectionAdmissionTest, HostsAreHeldToTheirShareAndTheReserveToNoOne) {
  ConnectionAdmission admission;
  ConnectionAdmission::Limits limits;
  limits.perAddress = 2;
  limits.total = 100;
  limits.descriptorLimit = 1024;  // the listeners stop at descriptor 992
  limits.exemptAddresses = {u"127.0.0.1"_s};
  admission.SetLimits(limits);
  const QString host = u"192.0.2.1"_s;
  admission.Taken(host);
  admission.Taken(host);

  struct Case {
    const char* what;
    QString key;
    QString address;
    int fd;
    int open;
    Verdict verdict;
  };
  const Case cases[] = {
      {"a host past its share", host, host, 10, 2, Verdict::PastAddressLimit},
      {"another host", u"192.0.2.2"_s, u"192.0.2.2"_s, 10, 2, Verdict::Taken},
      {"the admin's address", u"127.0.0.1"_s, u"127.0.0.1"_s, 10, 2, Verdict::Taken},
      {"the last descriptor before the reserve", u"192.0.2.2"_s, u"192.0.2.2"_s, 991, 2,
       Verdict::Taken},
      {"the reserve's first", u"192.0.2.2"_s, u"192.0.2.2"_s, 992, 2, Verdict::Full},
      {"the total reached", u"192.0.2.2"_s, u"192.0.2.2"_s, 10, 100, Verdict::Full},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(admission.Check(c.key, c.address, c.fd, c.open), c.verdict) << c.what;
  }

  // A connection closed gives the host its place again; counts never go below nothing.
  admission.Released(host);
  // One release leaves one connection counted, under the limit of 2.
  EXPECT_EQ(admission.Check(host, host, 10, 1), Verdict::Taken);
  admission.Released(host);
  // The third release against two connections taken: the count stays at 0.
  admission.Released(host);
  EXPECT_EQ(admission.From(host), 0);
}

}  // namespace
}  // namespace tw
