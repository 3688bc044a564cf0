/*
 * Sends the listeners' request texts over chat connections and checks their effect on the track
 * commands, the playlist, the status panel, the saved files and the report. A request's address
 * decides whether an admin command is obeyed, while votes to skip and quality requests are taken
 * from strangers too and add up in counters kept by the station. Delivery takes time, so a test
 * waits for the report line or command that a request produces, and merely settles where nothing
 * should happen. The station lives through all cases of a table, so each case sets up the state it
 * depends on.
 */
#include <QFile>

#include "audience/News.h"
#include "chat/ListenerRequests.h"
#include "platform/text/Cp1251.h"
#include "support/AudienceFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::AudienceFixture;
using test::Player;
using test::Settle;
using test::WaitUntil;

using ListenerRequestsTest = AudienceFixture;

TEST_F(ListenerRequestsTest, TrackChangeRequestsSkipAtTheThreshold) {
  struct Case {
    const char* name;
    int threshold;
    int countBefore;
    const char* from;
    QList<QByteArray> messages;
    QStringList skips;  // the track commands run, in order
    int countAfter;
  };
  const QString next = u"next"_s;
  // "#NEXTADMIN" also begins with "#NEXT", so from an admin it skips once as a command and then
  // counts as a request. With 4 counted before, that request is the fifth and skips again. From a
  // stranger only the request remains. A threshold of 0 behaves like 1, because a count of 1
  // already meets it.
  const Case cases[] = {
      {"five requests skip once",
       5,
       0,
       "127.0.0.1",
       {"#NEXT", "#NEXT", "#NEXT", "#NEXT", "#NEXT"},
       {next},
       0},
      {"a sixth starts a new count",
       5,
       0,
       "127.0.0.1",
       {"#NEXT", "#NEXT", "#NEXT", "#NEXT", "#NEXT", "#NEXT"},
       {next},
       1},
      {"four requests do not skip", 5, 0, "127.0.0.1", {"#NEXT", "#NEXT", "#NEXT", "#NEXT"}, {}, 4},
      {"threshold 1 acts on every request", 1, 0, "127.0.0.1", {"#NEXT", "#NEXT"}, {next, next}, 0},
      {"threshold 0 acts on every request", 0, 0, "127.0.0.1", {"#NEXT", "#NEXT"}, {next, next}, 0},
      {"#NEXTADMIN at four skips twice", 5, 4, "127.0.0.1", {"#NEXTADMIN"}, {next, next}, 0},
      {"#NEXTADMIN from a stranger is only a request",
       5,
       4,
       test::AudienceFixture::kStranger,
       {"#NEXTADMIN"},
       {next},
       0},
      {"a stranger's #NEXT counts", 5, 0, test::AudienceFixture::kStranger, {"#NEXT"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station->Settings().Users.QueryChangeTrack.Set(c.threshold);
    // Setting the counter directly keeps what an earlier case left, such as the 1 after six
    // requests, out of this one.
    station->Requests().NextTrackRequests.Set(c.countBefore);
    tracks.calls.clear();
    auto p = ChatPlayer(QString::fromLatin1(c.from));
    for (const QByteArray& m : c.messages) {
      // The size is taken before sending. Taken afterwards, it could already include the new line,
      // and the wait below would run out.
      const qsizetype before = station->Report().Lines().size();
      p->Send(m);
      // A stranger's "#NEXTADMIN" leaves the refusal and the request.
      const int lines = m == "#NEXTADMIN" && qstrcmp(c.from, kStranger) == 0 ? 2 : 1;
      ASSERT_TRUE(WaitUntil([&] { return station->Report().Lines().size() >= before + lines; }));
      // More than ten a second from one address are counted in one line ("… повторено N раз").
      EXPECT_TRUE(LastReportLine().startsWith(u"Запрос смены трека ("_s +
                                              QString::fromLatin1(c.from) + u')'))
          << LastReportLine().toStdString();
    }
    EXPECT_EQ(tracks.calls, c.skips);
    EXPECT_EQ(station->Requests().NextTrackRequests.Get(), c.countAfter);
  }
}

TEST_F(ListenerRequestsTest, RatingCombinesTheMarkWithTheRatingOnAir) {
  struct Case {
    QString rating;
    QByteArray message;
    QString expected;
    // The text after "#VOTE" as it was received, which the report shows instead of the number read
    // from it: "0|" for a mark of 0.
    QString markShown;
  };
  // A rating of 0 means unrated, so the mark replaces it: averaging 0 and 3 would give 1 instead
  // of 3. In other cases the sum is halved and the fraction dropped, as in (3 + 0) / 2 = 1.
  const Case cases[] = {
      {u"4"_s, "#VOTE5", u"4"_s, u"5"_s},      // (4 + 5) / 2 = 4.5, toward zero
      {u"0"_s, "#VOTE3", u"3"_s, u"3"_s},      // an unrated track takes the mark
      {u"-3"_s, "#VOTE0", u"-1"_s, u"0"_s},    // -1.5 toward zero is -1
      {u"3"_s, "#VOTE0|", u"1"_s, u"0|"_s},    // the lowest mark, with the station's own "|"
      {u"4"_s, "#VOTE", u"2"_s, u""_s},        // no number: a mark of 0
      {u"0"_s, "#VOTE ok", u"0"_s, u" ok"_s},  // not a number: 0, shown as received
      {u"x"_s, "#VOTE4", u"4"_s, u"4"_s},      // a rating that is no number reads as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // Row 1 is on air. Its neighbours hold 9, so a vote that landed on row 0 would show.
    Rows({u"9"_s, c.rating, u"9"_s}, 1);
    auto p = ChatPlayer();
    SendReported(*p, c.message);
    EXPECT_EQ(station->Playlist().Table().Row(1).Rating, c.expected);
    EXPECT_EQ(station->Playlist().Table().Row(0).Rating, u"9"_s);
    EXPECT_EQ(LastReportLine(),
              u"MSG(!) Пользователь [127.0.0.1] оценил \"/music/1.mp3\" на "_s + c.markShown);
  }
}

TEST_F(ListenerRequestsTest, MarksOutsideTheRatingsRangeAreIgnored) {
  Rows({u"9"_s, u"3"_s}, 1);
  auto p = ChatPlayer();
  // Marks run from 0 to 5. The list tries the nearest values outside, 6 and -1, then the lowest
  // 32-bit number and one too long for even 64 bits.
  for (const QByteArray m :
       {"#VOTE6", "#VOTE-1", "#VOTE-7", "#VOTE-2147483648", "#VOTE99999999999999999999"}) {
    p->Send(m);
    // An ignored mark leaves no report line to wait for, so each one is given time to arrive
    // before the next is sent.
    Settle();
  }
  EXPECT_EQ(station->Playlist().Table().Row(1).Rating, u"3"_s);
  EXPECT_TRUE(ReportLines().filter(u"оценил"_s).isEmpty());
  // (3 + 5) / 2 = 4, which also shows that the connection still works after the ignored marks.
  SendReported(*p, "#VOTE5");  // the highest mark still counts
  EXPECT_EQ(station->Playlist().Table().Row(1).Rating, u"4"_s);
}

TEST_F(ListenerRequestsTest, RatingWithoutATrackOnAirChangesNothing) {
  Rows({u"4"_s}, 3);  // the index names no row
  auto p = ChatPlayer();
  p->Send("#VOTE5");
  Settle();
  EXPECT_EQ(station->Playlist().Table().Row(0).Rating, u"4"_s);
  EXPECT_TRUE(ReportLines().filter(u"оценил"_s).isEmpty());
}

TEST_F(ListenerRequestsTest, RatingsNearTheBoundsDoNotOverflow) {
  // The sum of the two, 4294967294, does not fit in 32 bits although its half does, so the
  // addition has to be done in a wider type.
  EXPECT_EQ(ListenerRequests::CombinedRating(2147483647, 2147483647), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 on its own does not fit in an
  // int, and the minus sign would be applied only afterwards.
  EXPECT_EQ(ListenerRequests::CombinedRating(-2147483647 - 1, -2147483647 - 1), -2147483647 - 1);
}

TEST_F(ListenerRequestsTest, AdminCommandsOnlyFromAdminAddresses) {
  struct Case {
    QByteArray message;
    const char* from;
    QStringList commands;
    int selected;  // the playlist table's selected row afterwards
  };
  const Case cases[] = {
      {"#BACKADMIN", "127.0.0.1", {u"previous"_s}, -1},
      {"#GET2", "127.0.0.1", {u"play"_s}, 2},
      {"#GET", "127.0.0.1", {u"play"_s}, 0},  // no number plays row 0
      {"#GET3", "127.0.0.1", {}, -1},         // beyond the last row
      {"#GET-1", "127.0.0.1", {}, -1},
      {"#BACKADMIN", kStranger, {}, -1},
      {"#GET2", kStranger, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString() + " from " + c.from);
    // Three rows make 2 the last valid index, so "#GET3" is the first one beyond the table.
    Rows({u"0"_s, u"0"_s, u"0"_s});
    // The table is shared by all cases. Without this, a row selected by an earlier "#GET" could be
    // taken for the result of this one.
    station->Playlist().Table().ClearSelection();
    tracks.calls.clear();
    const qsizetype lines = station->Report().Lines().size();
    auto p = ChatPlayer(QString::fromLatin1(c.from));
    p->Send(c.message);
    // Each outcome leaves a different trace to wait for: a refusal writes a report line, an
    // accepted command reaches the track commands, and a row outside the table does neither.
    if (qstrcmp(c.from, kStranger) == 0) {
      ASSERT_TRUE(WaitUntil([&] { return station->Report().Lines().size() > lines; }));
      // The refusal names the command without its row number: "#GET2" is reported as "#GET".
      const QString tag = QString::fromLatin1(c.message.startsWith("#GET") ? "#GET" : c.message);
      EXPECT_EQ(LastReportLine(), u"Команда "_s + tag +
                                      u" от (127.0.0.2) отклонена: адреса нет в списке "
                                      u"администраторов"_s);
    } else if (!c.commands.isEmpty()) {
      ASSERT_TRUE(WaitUntil([&] { return !tracks.calls.isEmpty(); }));
    } else {
      Settle();
    }
    EXPECT_EQ(tracks.calls, c.commands);
    EXPECT_EQ(station->Playlist().Table().SelectedRow(), c.selected);
  }
}

TEST_F(ListenerRequestsTest, CrashFromAnAdminAddressSavesEveryFileAndEnds) {
  int exits = 0;
  QObject::connect(station.get(), &Station::ExitRequested, [&] { ++exits; });
  station->News().LastNewsText.Set(u"Свежие новости"_s);
  // The stranger goes first, so that its refusal is already in the report when the admin's command
  // saves it.
  auto stranger = ChatPlayer(QString::fromLatin1(kStranger));
  SendReported(*stranger, "#CRASH");
  // Gives a wrongly accepted command time to request the exit before the count is checked.
  Settle();
  EXPECT_EQ(exits, 0);
  // The report's lines reach report.txt as they are written; the rest waits for the exit.
  for (const char* name : {"options.ini", "Banlist.dat", "LastNews.txt"}) {
    EXPECT_FALSE(QFile::exists(station->FilePath(QString::fromLatin1(name)))) << name;
  }

  auto admin = ChatPlayer();
  admin->Send("#CRASH");
  ASSERT_TRUE(WaitUntil([&] { return exits == 1; }));
  // An application quit: the close step (which stops Timer2) does not run, not even when the
  // exit path calls it afterwards.
  station->Close();
  EXPECT_TRUE(station->Timer2.isActive());
  for (const char* name : {"options.ini", "Banlist.dat", "LastNews.txt", "report.txt"}) {
    EXPECT_TRUE(QFile::exists(station->FilePath(QString::fromLatin1(name)))) << name;
  }
  // The file holds the text in CP1251 and ends with a line break that LastNewsText itself does not
  // have.
  EXPECT_EQ(test::ReadBytes(station->FilePath(u"LastNews.txt"_s)),
            Cp1251::Encode(u"Свежие новости\r\n"_s));
  // The refusal made before is in the saved report.
  EXPECT_TRUE(test::ReadBytes(station->FilePath(u"report.txt"_s))
                  .contains(Cp1251::Encode(u"Команда #CRASH от (127.0.0.2) отклонена"_s)));
}

TEST_F(ListenerRequestsTest, QualityRequestsRaiseTheAlarmAtTheThreshold) {
  station->Settings().Users.QueryQuality.Set(3);
  // Quality requests need no admin address: a stranger's count in full.
  auto p = ChatPlayer(QString::fromLatin1(kStranger));
  for (int i = 1; i <= 3; ++i) {
    // Checked before each send, so the panel is seen to be empty after the first and second
    // requests and the alarm can only come from the third.
    EXPECT_TRUE(station->StatusMessage.Get().isEmpty());
    SendReported(*p, "#RQQL");
    EXPECT_EQ(LastReportLine(), u"Запрос смены качества (127.0.0.2)"_s);
  }
  EXPECT_EQ(station->StatusMessage.Get(), u"Необходима смена качества радио!"_s);
  // The alarm starts the count afresh, so the fourth request counts as 1 and leaves the message
  // standing.
  EXPECT_EQ(station->Requests().QualityRequests.Get(), 0);
  SendReported(*p, "#RQQL");
  EXPECT_EQ(station->Requests().QualityRequests.Get(), 1);
  EXPECT_EQ(station->StatusMessage.Get(), u"Необходима смена качества радио!"_s);
  station->Settings().Users.QueryQuality.Set(4);  // the operator's answer clears the panel
  EXPECT_TRUE(station->StatusMessage.Get().isEmpty());
}

TEST_F(ListenerRequestsTest, VersionReportIsAnsweredWithTheLastNewsInArcp1Only) {
  station->News().LastNewsText.Set(u"a\r\nb"_s);
  struct Case {
    ChatDialect dialect;
    QByteArray message;
    QString reported;
  };
  const Case cases[] = {
      {ChatDialect::Arcp1, "#CFG0.4.2|x|", u"Версия 0.4.2"_s},
      {ChatDialect::Arcp1, "#CFG0.4.2", u"Версия "_s},  // no "|": nothing before it
  };
  for (const Case& c : cases) {
    // The dialect is set before the player connects, because the greeting depends on it.
    L().Options.Dialect.Set(c.dialect);
    auto p = ChatPlayer();
    SendReported(*p, c.message);
    EXPECT_EQ(LastReportLine(), c.reported);
    // After the ARCP1 greeting, the answer.
    EXPECT_TRUE(WaitUntil([&] { return p->received.endsWith("@SRVCFGa\r\nb|"); }));
  }
  L().Options.Dialect.Set(ChatDialect::Arcp2);
  auto p = ChatPlayer();
  // The ARCP2 greeting is consumed first. Otherwise the buffer would not be empty at the end, even
  // with the version report ignored.
  ASSERT_TRUE(p->Got("#STP1"));
  p->Send("#CFG0.4.2|x|");
  Settle();
  EXPECT_TRUE(p->received.isEmpty());
}

}  // namespace
}  // namespace tw
