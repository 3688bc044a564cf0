/*
 * Pins down the text forms that the history files are made of: the time stamp, the listener line
 * and the play line. Each form is written once and compared byte for byte, then parsed back and
 * compared with the value it came from. Lists of damaged texts then check that parsing gives no
 * value at all instead of a partly filled one.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "stats/IsoTime.h"
#include "stats/ListenerCsv.h"
#include "stats/PlayCsv.h"

namespace tw {
namespace {

// The offset is in minutes and may be negative; QTimeZone takes it in seconds.
QDateTime At(int y, int mo, int d, int h, int mi, int offsetMinutes) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(offsetMinutes * 60));
}

TEST(IsoTimeTest, WritesTheOffsetAndReadsTheInstantBack) {
  struct Case {
    QDateTime time;
    const char* text;
  };
  // The negative offset has a half hour, so its sign has to cover the minutes as well: -330 is
  // -05:30. A zero offset is written as +00:00, not as Z.
  const Case cases[] = {
      {At(2027, 1, 5, 21, 7, 180), "2027-01-05T21:07:00+03:00"},
      {At(2026, 12, 31, 23, 59, -330), "2026-12-31T23:59:00-05:30"},
      {At(2028, 2, 29, 0, 0, 0), "2028-02-29T00:00:00+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsoTime::Format(c.time), QByteArray(c.text));
    const std::optional<IsoTime::Stamp> back = IsoTime::Parse(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->seconds, c.time.toSecsSinceEpoch()) << c.text;
    EXPECT_EQ(back->offset, c.time.offsetFromUtc()) << c.text;
  }
  // Z is never written in the cases above but is still read, as offset zero: 18:07 there is 21:07
  // at +03:00.
  EXPECT_EQ(IsoTime::Parse("2027-01-05T18:07:00Z")->seconds,
            IsoTime::Parse("2027-01-05T21:07:00+03:00")->seconds);
}

TEST(IsoTimeTest, RefusesWhatIsNoTime) {
  // Besides broken forms, these hold well-formed texts with impossible values, such as 29 February
  // in a year that is no leap year, and a good stamp followed by a blank.
  for (const char* text :
       {"", "2027-01-05", "2027-01-05T21:07:00", "2027-02-29T00:00:00Z", "2027-13-01T00:00:00Z",
        "2027-01-05T24:00:00Z", "2027-01-05 21:07:00Z", "2027-01-05T21:07:00+3:00",
        "2027-01-05T21:07:00+15:00", "2027-01-05T21:07:0x+03:00", "2027-01-05T21:07:00+03:00 "}) {
    EXPECT_FALSE(IsoTime::Parse(text)) << text;
  }
}

TEST(ListenerCsvTest, LineIsExactAndReadsBack) {
  // Line takes the time from its first argument, so the sample's own time can stay 0 until the
  // comparison with the parsed one.
  ListenerSample sample{0, 4, 2, 3, 1};
  const QDateTime time = At(2027, 1, 5, 21, 7, 180);
  EXPECT_EQ(ListenerCsv::Line(time, sample), QByteArray("2027-01-05T21:07:00+03:00,4,2,3,1\n"));
  sample.time = time.toSecsSinceEpoch();
  EXPECT_EQ(ListenerCsv::Parse("2027-01-05T21:07:00+03:00,4,2,3,1"), sample);
}

TEST(ListenerCsvTest, DamagedLinesAreNoSamples) {
  // The header must fail as well, so that it is never taken for a sample. 99999999999 has digits
  // only but does not fit a 32-bit count.
  for (const char* line : {"", "time,wma_listeners,mp3_listeners,chat_players,service_connections",
                           "2027-01-05T21:07:00+03:00,4,2,3", "2027-01-05T21:07:00+03:00,4,2,3,1,0",
                           "2027-01-05T21:07:00+03:00,4,2,3,", "2027-01-05T21:07:00+03:00,-4,2,3,1",
                           "2027-01-05T21:07:00+03:00,4,2,x,1", "2027-01-05T21:07,4,2,3,1",
                           "2027-01-05T21:07:00+03:00,99999999999,2,3,1", "\x01\xff garbage,,,,"}) {
    EXPECT_FALSE(ListenerCsv::Parse(line)) << line;
  }
}

TEST(PlayCsvTest, TextsAreQuotedAndReadBack) {
  PlayRecord play;
  play.start = At(2027, 1, 5, 21, 0, 180).toSecsSinceEpoch();
  play.end = play.start + 200;
  play.offset = 180 * 60;
  play.title = QStringLiteral("Кино, \"Группа крови\"\nлайв");
  play.path = QStringLiteral("/music/a,b.mp3");
  play.ended = TrackEnd::Requests;
  play.listenersAtStart = 5;
  play.listenersAtEnd = 3;
  play.votes = 2;
  play.rating = -1;
  play.requests = 4;
  const QByteArray line = PlayCsv::Line(play);
  // Texts with a comma or a quote are put in quotes and inner quotes are doubled. The end is 200 s
  // after the start, 21:03:20, written in the play's own offset.
  EXPECT_EQ(line, QStringLiteral("2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,"
                                 "\"Кино, \"\"Группа крови\"\" лайв\",\"/music/a,b.mp3\","
                                 "requests,5,3,2,-1,4\n")
                      .toUtf8());
  PlayRecord back = play;
  back.title = QStringLiteral("Кино, \"Группа крови\" лайв");  // the line break became a blank
  // Parse takes the line without its line break, so the last byte is cut off.
  EXPECT_EQ(PlayCsv::Parse(QByteArrayView(line).chopped(1)), back);
}

TEST(PlayCsvTest, DamagedLinesAreNoPlays) {
  // A row that parses, with its texts unquoted. Apart from the header, the rows below are this one
  // with a single thing wrong: an open quote, text after a closing quote, an unknown ending, an
  // end before the start, a missing field or an empty one.
  const QByteArray good =
      "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,T,/p.mp3,end,5,3,0,0,0";
  ASSERT_TRUE(PlayCsv::Parse(good));
  for (const char* line : {
           "start,end,title,path,ended,listeners_start,listeners_end,votes,rating,requests",
           "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,\"T,/p.mp3,end,5,3,0,0,0",
           "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,\"T\"x,/p.mp3,end,5,3,0,0,0",
           "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,T,/p.mp3,skipped,5,3,0,0,0",
           "2027-01-05T21:00:00+03:00,2027-01-05T20:03:20+03:00,T,/p.mp3,end,5,3,0,0,0",
           "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,T,/p.mp3,end,5,3,0,0",
           "2027-01-05T21:00:00+03:00,2027-01-05T21:03:20+03:00,T,/p.mp3,end,5,3,0,0,",
       }) {
    EXPECT_FALSE(PlayCsv::Parse(line)) << line;
  }
}

}  // namespace
}  // namespace tw
