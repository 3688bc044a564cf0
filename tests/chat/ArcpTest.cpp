/*
 * Holds the chat protocol to its exact text: how a string is cut at its bars, which bytes each
 * builder's string becomes in Windows-1251, and which fixed texts belong to each dialect. The
 * tests call free-standing functions with no station, socket or shared state, so they can run in
 * any order. Rows that differ only in the dialect argument show what changes between ARCP1 and
 * ARCP2.
 */
#include <gtest/gtest.h>

#include "chat/Arcp.h"
#include "platform/text/Cp1251.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

TEST(ArcpSplitField, TakesTheTextBeforeTheFirstBar) {
  struct Case {
    QString rest;
    QString field;
    QString left;
  };
  const Case cases[] = {
      {u"a|b|c"_s, u"a"_s, u"b|c"_s},
      {u"|b"_s, u""_s, u"b"_s},     // bar at position 1: empty field,
                                    // bar removed
      {u"abc"_s, u""_s, u"abc"_s},  // no bar: empty field, rest unchanged
      {u""_s, u""_s, u""_s},
      {u"x|"_s, u"x"_s, u""_s},
      {u"||"_s, u""_s, u"|"_s},
  };
  for (const Case& c : cases) {
    // SplitField shortens the string it is given, so each row works on a copy: "a|b|c" returns "a"
    // and leaves "b|c" behind. The untouched c.rest then labels a failure with the original input.
    QString rest = c.rest;
    EXPECT_EQ(Arcp::SplitField(rest), c.field) << c.rest.toStdString();
    EXPECT_EQ(rest, c.left) << c.rest.toStdString();
  }
}

TEST(ArcpBuilders, SendExactlyTheseBytes) {
  // Filled by position: name, description, link and station version, the order in which the two
  // station info builders print them.
  const Arcp::StationData station{u"Трелинка"_s, u"desc"_s, u"http://x"_s, u"1.0"_s};
  // The values all differ, so a swapped or lost field changes the bytes. The row built from a
  // default NowPlayingTrack is the contrast: its length goes out as 0:00 and its rating as 0, with
  // the other fields empty.
  NowPlayingTrack track;
  track.artist = u"Art"_s;
  track.title = u"Tit"_s;
  track.album = u"Alb"_s;
  track.year = u"1999"_s;
  track.genre = u"Rock"_s;
  track.length = u"3:07"_s;
  track.rating = u"4"_s;
  const auto A1 = ChatDialect::Arcp1;
  const auto A2 = ChatDialect::Arcp2;

  struct Case {
    QString built;
    QByteArray bytes;
  };
  // Hex escapes state the Windows-1251 bytes directly, so those rows hold the encoding without
  // Cp1251::Encode, which the station info rows use for their expected side. Closing bars count as
  // well: in ARCP2 ChatRelay sends the colour as it came, "00FF00" or "00FF00|", while
  // OperatorChat and PrivateRelay add the last bar themselves.
  const Case cases[] = {
      {Arcp::Stp1(), "#STP1"},
      {Arcp::BanTag(BanKind::Normal), "#BAN"},
      {Arcp::BanTag(BanKind::OneDay), "#BNDAY"},
      {Arcp::BanTag(BanKind::Forever), "#BNFRV"},
      // "Вы заблокированы!" in Windows-1251.
      {Arcp::BannedNotice(u"Вы заблокированы!"_s),
       "#MRadio|\xC2\xFB \xE7\xE0\xE1\xEB\xEE\xEA\xE8\xF0\xEE\xE2\xE0\xED\xFB!|"},
      {Arcp::Unban(), "#UNBAN"},
      {Arcp::NowPlayingRecord(u"ID3"_s, track, false), "ID3Art|Tit|Alb|1999|Rock|3:07|"},
      {Arcp::NowPlayingRecord(u"#ID3"_s, track, true), "#ID3Art|Tit|Alb|1999|Rock|3:07|4|"},
      {Arcp::NowPlayingRecord(u"#ID3"_s, NowPlayingTrack{}, true), "#ID3|||||0:00|0|"},
      {Arcp::StationInfoHtml(station),
       Cp1251::Encode(u"SERVERINFOНазвание: <b>Трелинка</b><br>Описание: <i>desc</i><br>"
                      u"Ссылка: <u>http://x</u><br>Версия станции: 1.0<br>Версия ПО: 0.7"
                      u"<br>Версия радио: 0.7")},
      {Arcp::StationInfoLine(station, true), Cp1251::Encode(u"Трелинка|desc|http://x|1.0|T|")},
      {Arcp::StationInfoLine(station, false), Cp1251::Encode(u"Трелинка|desc|http://x|1.0|F|")},
      {Arcp::LastMessage(u"hi"_s), "#LASThi|"},
      {Arcp::LastMessage(u""_s), "#LAST|"},
      {Arcp::HandshakeAccepted(u"a|b|"_s), "#000Ta|b|"},
      {Arcp::HandshakeRefusedNotice(),
       "#M\xC2\xE0\xF8\xE0 \xE2\xE5\xF0\xF1\xE8\xFF \xF7\xE0\xF2\xE0 \xED\xE5 "
       "\xEF\xEE\xE4\xE4\xE5\xF0\xE6\xE8\xE2\xE0\xE5\xF2\xF1\xFF!|"},
      {Arcp::HandshakeRefused(), "#000F"},
      {Arcp::NickTaken(u"Bob_12"_s), "#NUSDBob_12|"},
      {Arcp::ContactList({u"a"_s, u"b"_s}), "#00CLa|b|"},
      {Arcp::ContactList({}), "#00CL"},
      {Arcp::UserJoined(u"a"_s), "#NUSRa|"},
      {Arcp::UserLeft(u"a"_s), "#DUSRa|"},
      {Arcp::ChatRelay(A2, u"n"_s, u"m"_s, u"00FF00"_s), "#Mn|m|00FF00"},
      {Arcp::ChatRelay(A2, u"n"_s, u"m"_s, u"00FF00|"_s), "#Mn|m|00FF00|"},
      {Arcp::ChatRelay(A1, u"n"_s, u"m|x"_s, u"ignored"_s), "#Mn|m|x"},
      {Arcp::EmptyMessageNotice(A2, u"Radio"_s, u"E"_s), "#MRadio|<b>E</b>|FF0000|"},
      {Arcp::EmptyMessageNotice(A1, u"Radio"_s, u"E"_s), "#MRadio|<b>E</b>"},
      {Arcp::ChatDisabledNotice(A2, u"D"_s), "#MRadio|<b>D</b>|FF0000|"},
      {Arcp::ChatDisabledNotice(A1, u"D"_s), "#MRadio|<b>D</b>"},
      {Arcp::OperatorChat(A2, u"n"_s, u"t"_s, u"0000FF"_s), "#Mn|t|0000FF|"},
      {Arcp::OperatorChat(A1, u"n"_s, u"t"_s, u"0000FF"_s), "#Mn|t"},
      {Arcp::PrivateRelay(u"s"_s, u"r"_s, u"m"_s, u"00FF00"_s), "#Ps|r|m|00FF00|"},
      {Arcp::OperatorPrivate(A2, u"DJ"_s, u"r"_s, u"t"_s), "#PDJ|r|t|FF0000|"},
      {Arcp::OperatorPrivate(A1, u"DJ"_s, u"r"_s, u"t"_s), "#Pt"},
      {Arcp::DjMessage(u"DJ User"_s, u"t"_s), "#DJDJ User|t|"},
      {Arcp::Announcement(u"t"_s), "#00STt|"},
      {Arcp::Warning(u"w"_s), "#Ww|"},
      {Arcp::SetNick(u"n"_s), "#NICKn|"},
      {Arcp::QueryVersion(), "@QVER"},
      {Arcp::StopListening(), "#RSTP"},
      {Arcp::Restart(5000, u"r"_s), "#RSTR5000|r|"},
      {Arcp::Buffering(u"44100"_s, u"100"_s, u"50"_s), "#RQLT44100|100|50|"},
      {Arcp::News(u"n"_s), "NEWSn|"},
      {Arcp::LastNews(u"t"_s, u"7"_s), "@SRVCFGt|7|"},
      {Arcp::LastNewsAnswer(u"t"_s), "@SRVCFGt|"},
      {Arcp::Count(13), "@COUNT13|"},
      {Arcp::TrackVote(u"5"_s), "#VOTE5|"},
      {Arcp::PingTimedOut(u"10.0.0.2"_s), "#PNGD10.0.0.2|"},
      {Arcp::DeleteLine(3), "#DEL3|"},
      {Arcp::ClearChat(), "#CLRCH"},
      {Arcp::Poll(A2, u"Q"_s, {u"a"_s, u"b"_s}), "#0PLLQ|a|b|"},
      {Arcp::Poll(A1, u"Q"_s, {u"a"_s, u"b"_s}), "#POLLQ|a|b|"},
      {Arcp::PollResults({{u"a"_s, 2}, {u"b"_s, 0}}), "#0PLRa: 2|b: 0||"},
  };
  // The rows carry no names, so a failure is found by its index, counted from 0 at Stp1.
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Arcp::Wire(c.built), c.bytes) << "row " << row;
    ++row;
  }
}

TEST(ArcpDialect, NowPlayingTagAndBoxTexts) {
  // These are the two tags that the NowPlayingRecord rows pass in by hand; ARCP1 has no "#" in
  // front.
  EXPECT_EQ(NowPlayingTagFor(ChatDialect::Arcp2), u"#ID3"_s);
  EXPECT_EQ(NowPlayingTagFor(ChatDialect::Arcp1), u"ID3"_s);
  EXPECT_EQ(ChatDialectText(ChatDialect::Arcp1), u"ARCP1 (версии: 0.3.3 - 0.4.2)"_s);
  EXPECT_EQ(ChatDialectText(ChatDialect::Arcp2), u"ARCP2 (версии: 0.5 - 0.6.4)"_s);
}

}  // namespace
}  // namespace tw
