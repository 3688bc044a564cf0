/*
 * Checks the poll from both ends: votes that players send on service and chat connections, and the
 * operator's commands that edit and send the options. A vote names its option by position counted
 * from zero, and the tests follow it into the report line, the answer and the counts. The poll
 * starts with four options at no votes, and the expected numbers build on that.
 */
#include "audience/Poll.h"
#include "platform/text/Cp1251.h"
#include "support/AudienceFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::Player;
using test::Settle;
using test::WaitUntil;

class PollTest : public test::AudienceFixture {
 protected:
  tw::Poll& P() { return station->Poll(); }
  // Opens a service connection and drops whatever arrived on connecting. Settle comes before the
  // clear, or late bytes would land in the emptied buffer and spoil the checks that nothing was
  // received.
  std::unique_ptr<Player> Quiet(const QString& from = u"127.0.0.1"_s) {
    auto p = ServiceClient(from);
    Settle();
    p->received.clear();
    return p;
  }
  // Players receive Windows-1251, so expected messages with Russian text are encoded before they
  // are compared.
  static QByteArray W(const QString& text) { return Cp1251::Encode(text); }
  QList<int> Votes() {
    QList<int> votes;
    for (const PollOption& o : P().Options()) {
      votes << o.Votes;
    }
    return votes;
  }
};

TEST_F(PollTest, AVoteOnTheServicePortIsCountedReportedAndAnswered) {
  auto p = Quiet();
  // Position 2 is the third option. The answer lists every option with its count, and one more bar
  // closes the list.
  SendReported(*p, "#0PLL2|");
  EXPECT_EQ(LastReportLine(), u"Пользователь (127.0.0.1) проголосовал за 2 вариант (Вариант №3)"_s);
  EXPECT_TRUE(p->Got(W(u"#0PLRВариант №1: 0|Вариант №2: 0|Вариант №3: 1|Вариант №4: 0||"_s)));
  SendReported(*p, "#0PLL2|");  // the same connection again: counted again
  EXPECT_TRUE(p->Got(W(u"#0PLRВариант №1: 0|Вариант №2: 0|Вариант №3: 2|Вариант №4: 0||"_s)));

  P().SendPollResults.Set(false);
  // The number is read as position 1, yet the report keeps its space and zero, hence the two
  // spaces in the expected line. With results switched off the vote still counts; just the answer
  // is left out.
  SendReported(*p, "#0PLL 01|");  // the number as received goes into the line
  EXPECT_EQ(LastReportLine(),
            u"Пользователь (127.0.0.1) проголосовал за  01 вариант (Вариант №2)"_s);
  EXPECT_EQ(Votes(), (QList<int>{0, 1, 2, 0}));
  Settle();
  EXPECT_TRUE(p->received.isEmpty());
}

TEST_F(PollTest, AVoteForNoOptionIsIgnored) {
  struct Case {
    const char* name;
    int deleteAll;
    QByteArray message;
  };
  // With four options the highest valid position is 3. The list is emptied for the last case and
  // not refilled, so the final check expects no counts at all.
  const Case cases[] = {
      {"beyond the last option", 0, "#0PLL4|"},
      {"negative", 0, "#0PLL-1|"},
      {"no digits on an empty list", 1, "#0PLLabc|"},
  };
  auto p = Quiet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deleteAll) {
      P().DeleteAll();
    }
    const QStringList before = ReportLines();
    p->Send(c.message);
    Settle();
    EXPECT_EQ(ReportLines(), before);
    EXPECT_TRUE(p->received.isEmpty());
  }
  EXPECT_EQ(Votes(), (QList<int>{}));
}

TEST_F(PollTest, DeletingAnOptionRenumbersTheOnesAfterIt) {
  P().Selected.Set(0);
  P().DeleteOption();
  EXPECT_EQ(P().Selected.Get(), -1);
  auto p = Quiet();
  // Position 0 now belongs to the former second option, and three counts remain.
  SendReported(*p, "#0PLL0|");
  EXPECT_EQ(LastReportLine(), u"Пользователь (127.0.0.1) проголосовал за 0 вариант (Вариант №2)"_s);
  EXPECT_EQ(Votes(), (QList<int>{1, 0, 0}));
}

TEST_F(PollTest, Arcp1ChatVoteIsReportedNotCounted) {
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  auto p = ChatPlayer(u"127.0.0.2"_s);
  SendReported(*p, "#POLL1");
  EXPECT_EQ(LastReportLine(), u"Пользователь (127.0.0.2) проголосовал за 1 вариант (Вариант №2)"_s);
  EXPECT_EQ(Votes(), (QList<int>{0, 0, 0, 0}));
  // Position 9 does not exist, so the last report line must still be that of the earlier vote.
  p->Send("#POLL9");
  Settle();
  EXPECT_EQ(LastReportLine(), u"Пользователь (127.0.0.2) проголосовал за 1 вариант (Вариант №2)"_s);
}

TEST_F(PollTest, SendGoesToEveryServiceConnectionInTheDialect) {
  auto a = Quiet();
  auto b = Quiet(u"127.0.0.2"_s);
  a->received.clear();
  const QString options = u"Вариант №1|Вариант №2|Вариант №3|Вариант №4|"_s;
  P().Send();
  EXPECT_TRUE(a->Got(W(u"#0PLLТекст опроса|"_s + options)));
  EXPECT_TRUE(b->Got(W(u"#0PLLТекст опроса|"_s + options)));
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  P().PollTitle.Set(u"Кто?"_s);
  P().Send();
  EXPECT_TRUE(a->Got(W(u"#POLLКто?|"_s + options)));
  P().DeleteAll();
  // With no options left the message still goes out, carrying the title alone.
  P().Send();
  EXPECT_TRUE(a->Got(W(u"#POLLКто?|"_s)));
  EXPECT_EQ(Votes(), (QList<int>{}));
}

TEST_F(PollTest, EditingCommandsActOnTheSelectedOption) {
  // Nothing selected: nothing happens.
  P().EditOption();
  P().VoteUp();
  P().DeleteOption();
  EXPECT_FALSE(P().EditorShown.Get());
  EXPECT_EQ(P().Count(), 4);

  P().Selected.Set(1);
  P().VoteDown();
  EXPECT_EQ(P().Option(1).Votes, -1);  // no lower bound
  EXPECT_EQ(P().data(P().index(1, Poll::kVotes), Qt::DisplayRole).toString(), u"-1"_s);
  // From -1, two votes up give 1, the count the editor has to show.
  P().VoteUp();
  P().VoteUp();
  P().EditOption();
  EXPECT_TRUE(P().EditorShown.Get());
  EXPECT_EQ(P().EditorText.Get(), u"Вариант №2"_s);
  EXPECT_EQ(P().EditorVotes.Get(), 1);
  P().EditorText.Set(u"Другой"_s);
  P().EditorVotes.Set(7);
  P().CloseEditor();  // closing changes nothing
  EXPECT_FALSE(P().EditorShown.Get());
  EXPECT_EQ(P().Option(1), (PollOption{u"Вариант №2"_s, 1}));
  P().EditOption();
  P().EditorText.Set(u"Другой"_s);
  P().EditorVotes.Set(7);
  P().Selected.Set(2);  // the edit goes to the option selected when it is applied
  P().ApplyEdit();
  EXPECT_EQ(P().Option(2), (PollOption{u"Другой"_s, 7}));
  EXPECT_FALSE(P().EditorShown.Get());

  P().AddOption();
  P().AddOptionText(u"Track 0"_s);
  EXPECT_EQ(P().Option(4), PollOption{});
  EXPECT_EQ(P().Option(5), (PollOption{u"Track 0"_s, 0}));
  EXPECT_TRUE(P().setData(P().index(4, Poll::kText), u"в таблице"_s, Qt::EditRole));
  // The votes column refuses an edit in the table, so the row keeps its 0 while its text changes.
  EXPECT_FALSE(P().setData(P().index(4, Poll::kVotes), u"5"_s, Qt::EditRole));
  EXPECT_EQ(P().Option(4), (PollOption{u"в таблице"_s, 0}));
  // There are six options by now, and the one edited above holds 7, so the reset has a count to
  // clear.
  P().ResetVotes();
  EXPECT_EQ(Votes(), (QList<int>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tw
