#include <gtest/gtest.h>

#include "stream/HandshakeRate.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Verdict = HandshakeRate::Verdict;
using namespace std::chrono_literals;

// A host that starts sessions in a loop gets its burst, then its steady rate and no more, while
// another host and an exempt one go on; the port's own bucket holds every host together.
TEST(HandshakeRateTest, AHostInALoopGetsItsShareAndTheOthersGoOn) {
  HandshakeRate rate;
  HandshakeRate::Limits limits;
  limits.perAddressBurst = 4;
  limits.perAddressPerSecond = 2;
  limits.totalBurst = 10;
  limits.totalPerSecond = 5;
  rate.SetLimits(limits);
  const QString flood = u"192.0.2.1"_s;
  const QString other = u"192.0.2.2"_s;
  const QString admin = u"192.0.2.3"_s;
  struct Step {
    const char* what;
    std::chrono::milliseconds at;
    QString key;
    bool exempt;
    int times;
    Verdict verdict;
  };
  const Step steps[] = {
      {"the burst at once", 0ms, flood, false, 4, Verdict::Taken},
      {"then no more", 0ms, flood, false, 50, Verdict::AddressTooFast},
      {"another host meanwhile", 0ms, other, false, 1, Verdict::Taken},
      {"less than one refilled", 400ms, flood, false, 1, Verdict::AddressTooFast},
      {"one refilled", 500ms, flood, false, 1, Verdict::Taken},
      {"an exempt host, to the port's bound", 500ms, admin, true, 6, Verdict::Taken},
      {"past the port's bound", 500ms, admin, true, 1, Verdict::TotalTooFast},
      {"the port's bound holds every host", 500ms, other, false, 1, Verdict::TotalTooFast},
      {"the port refilled", 1000ms, other, false, 3, Verdict::Taken},
      {"and spent again", 1000ms, other, false, 1, Verdict::TotalTooFast},
      {"a minute later, a whole burst again", 60s, flood, false, 4, Verdict::Taken},
  };
  const auto t0 = HandshakeRate::Clock::time_point() + 1h;
  for (const Step& s : steps) {
    for (int i = 0; i < s.times; ++i) {
      EXPECT_EQ(rate.Take(s.key, s.exempt, t0 + s.at), s.verdict) << s.what << " #" << i;
    }
  }
}

// Without a per-address limit the hosts have no bucket of their own: only the port's counts.
TEST(HandshakeRateTest, NoPerAddressLimitLeavesOnlyThePortsBound) {
  HandshakeRate rate;
  rate.SetLimits(HandshakeRate::For(0));
  const auto t0 = HandshakeRate::Clock::time_point() + 1h;
  int taken = 0;
  for (int i = 0; i < 1000; ++i) {
    taken += rate.Take(u"192.0.2.1"_s, false, t0) == Verdict::Taken ? 1 : 0;
  }
  EXPECT_EQ(taken, int(HandshakeRate::For(0).totalBurst));
}

}  // namespace
}  // namespace tw
