/*
 * Pins the texts made for track lengths, dates and clock times.
 */
#include <gtest/gtest.h>

#include "report/TimeText.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

TEST(TimeTextTest, GetTimeShowsMinutesAndTwoDigitSeconds) {
  // Hours are not split off: 3661 seconds are 61 minutes and 1 second, so "61:01". A negative
  // length shows as "0:00".
  const struct {
    int seconds;
    QString text;
  } cases[] = {
      {0, u"0:00"_s},  {9, u"0:09"_s},    {10, u"0:10"_s},    {59, u"0:59"_s},    {60, u"1:00"_s},
      {65, u"1:05"_s}, {610, u"10:10"_s}, {3600, u"60:00"_s}, {3661, u"61:01"_s}, {-5, u"0:00"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeText::GetTime(c.seconds), c.text) << c.seconds;
  }
}

TEST(TimeTextTest, DateAndTimeArePaddedRussianFormats) {
  // Day, month and each clock part have one digit, so missing padding would show.
  const QDateTime at(QDate(2026, 1, 5), QTime(3, 4, 5));
  EXPECT_EQ(TimeText::ShortDate(at.date()), u"05.01.2026"_s);
  EXPECT_EQ(TimeText::LongTime(at.time()), u"03:04:05"_s);
  EXPECT_EQ(TimeText::DateTime(at), u"05.01.2026 03:04:05"_s);
}

}  // namespace
}  // namespace tw
