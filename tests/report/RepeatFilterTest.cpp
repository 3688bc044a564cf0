#include <gtest/gtest.h>

#include "report/RepeatFilter.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Within a second the same line passes ten times and is then counted; another line (another
// sender) is not held by it; when the second is over the count comes out once and the line
// passes again.
TEST(RepeatFilterTest, AFloodOfOneLinePassesTenTimesASecondAndIsCounted) {
  RepeatFilter filter;
  const QString vote = u"Запрос смены трека (10.0.0.1)"_s;
  const QString other = u"Запрос смены трека (10.0.0.2)"_s;
  int passed = 0;
  for (int i = 0; i < 25; ++i) {
    passed += filter.Pass(vote, 10 * i) ? 1 : 0;
  }
  EXPECT_EQ(passed, RepeatFilter::kLetThrough);
  EXPECT_TRUE(filter.Pass(other, 300));
  EXPECT_TRUE(filter.Due(999).isEmpty());

  const QList<RepeatFilter::HeldBack> due = filter.Due(1000);
  ASSERT_EQ(due.size(), 1);
  EXPECT_EQ(due[0].line, vote);
  EXPECT_EQ(due[0].count, 15);
  EXPECT_TRUE(filter.Due(5000).isEmpty());
  EXPECT_FALSE(filter.Holding());
  EXPECT_TRUE(filter.Pass(vote, 1001));

  // Lines that come slower than ten a second all pass.
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(filter.Pass(other, 2000 + 150 * i));
  }
}

// The lines followed at a time are bounded: past them a new line passes unfollowed.
TEST(RepeatFilterTest, FollowsABoundedNumberOfLines) {
  RepeatFilter filter;
  for (int i = 0; i < RepeatFilter::kTracked + 50; ++i) {
    EXPECT_TRUE(filter.Pass(QString::number(i), 0));
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(filter.Pass(u"untracked"_s, 0));
  }
}

}  // namespace
}  // namespace tw
