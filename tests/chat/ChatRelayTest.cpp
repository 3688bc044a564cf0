/*
 * Checks what the relay does with chat texts in both directions. A test sends raw bytes as a
 * player, or calls the relay as the operator, and then compares the bytes that reach the players
 * with the relay's view lines, label, status text and counters. Since relaying is asynchronous,
 * checks that something did not arrive come after Settle, and checks of arrival wait through Got
 * or WaitUntil. The last tests hold the bounds of the view and the order in which smileys are
 * replaced.
 */
#include <QFile>

#include "chat/ChatFixture.h"
#include "chat/Smileys.h"
#include "platform/text/LineFile.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::ChatFixture;
using test::Player;
using test::RecordingHandlers;
using test::Settle;
using test::W;

// Gives these tests a suite name of their own; set-up and helpers come from ChatFixture.
class ChatRelayTest : public ChatFixture {};

// What the station does with one text from player A, with player B beside it.
struct RelayCase {
  const char* name;
  QByteArray sent;
  QByteArray toSender;  // exact bytes
  // Empty means that player B must get nothing at all, which the check of b->received after Settle
  // holds.
  QByteArray toOther;
  QString viewLine;  // the new line of ChatView, or empty for none
  QString label;     // LastMessageLabel afterwards
  QString last;      // LastChatMessage afterwards
  int counted;       // ChatMessageCount afterwards
  // Both switches start on, so a row names them only to turn one off. They are filled by position,
  // which is why the chat-off rows also spell out htmlOn before giving a report line.
  bool chatOn = true;
  bool htmlOn = true;
  QString report{};  // a report line that must be there
};

TEST_F(ChatRelayTest, IncomingMessagesArcp2) {
  // The label of a station that has seen no message; refused texts must leave it like this.
  const QString start = Relay().LastMessageLabel.Get();
  const QString head = u"<b><font color=\"#FF0000\">Ann</b></font> (127.0.0.1): "_s;
  // The colour is the whole rest, its closing "|" too.
  const QString headBar = u"<b><font color=\"#FF0000|\">Ann</b></font> (127.0.0.1): "_s;
  // The private head names the recipient and puts the address in square brackets. The colour has
  // no bar here because the rows send "00FF00" without one; the bar that ends the relayed bytes is
  // added on the way out.
  const QString privateHead =
      u"<b><font color=\"#00FF00\">Ann</b></font> (для <b>Bob</b>) [127.0.0.1]: "_s;
  // Both notices are in the ARCP2 form, with a colour field, and go back to the sender alone.
  const QByteArray empty = W(u"#MRadio|<b>Отправка пустых сообщений запрещена</b>|FF0000|"_s);
  const QByteArray off = W(u"#MRadio|<b>Отправка сообщений запрещена</b>|FF0000|"_s);
  // The view line shows smileys as images while the label and the last message keep them as typed.
  // The count does not follow the relaying: "<b></b>" with HTML off is stripped to nothing and
  // refused, yet counts 1, while a text sent with chat off counts 0. Private messages count 0 even
  // when they are relayed.
  const RelayCase cases[] = {
      {"smiley relayed unchanged, shown as image 0", "#MAnn|:-)|FF0000", "#MAnn|:-)|FF0000",
       "#MAnn|:-)|FF0000", head + u"<img src=\"idx:0\">"_s, head + u":-)"_s, u":-)"_s, 1},
      {"colour rest with its closing bar", "#MAnn|hi|FF0000|", "#MAnn|hi|FF0000|",
       "#MAnn|hi|FF0000|", headBar + u"hi"_s, headBar + u"hi"_s, u"hi"_s, 1},
      {"wink is image 2", "#MAnn|;-)|FF0000", "#MAnn|;-)|FF0000", "#MAnn|;-)|FF0000",
       head + u"<img src=\"idx:2\">"_s, head + u";-)"_s, u";-)"_s, 1},
      {"HTML off: tags stripped", "#MAnn|<b>hi</b>|FF0000|", "#MAnn|hi|FF0000|", "#MAnn|hi|FF0000|",
       headBar + u"hi"_s, headBar + u"hi"_s, u"hi"_s, 1, true, false},
      {"HTML off: only tags is empty, refused, still counted", "#MAnn|<b></b>|FF0000|", empty, "",
       QString(), start, QString(), 1, true, false},
      {"empty refused", "#MAnn||FF0000|", empty, "", QString(), start, QString(), 1},
      {"chat off", "#MAnn|hi|FF0000|", off, "", QString(), start, QString(), 0, false, true,
       u"MSG(!) (Ann) [127.0.0.1] hi"_s},
      {"private relayed to all", "#PAnn|Bob|psst|00FF00", "#PAnn|Bob|psst|00FF00|",
       "#PAnn|Bob|psst|00FF00|", privateHead + u"psst"_s, privateHead + u"psst"_s, u"psst"_s, 0},
      {"empty private neither refused nor counted", "#PAnn|Bob||00FF00", "#PAnn|Bob||00FF00|",
       "#PAnn|Bob||00FF00|", privateHead, privateHead, QString(), 0},
      {"private while chat off", "#PAnn|Bob|psst|00FF00", off, "", QString(), start, QString(), 0,
       false, true, u"MSG(!) (Ann) [127.0.0.1] psst"_s},
  };
  for (const RelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the station of the row before, so that view, label, last message and count start
    // afresh. SetUp also turns the report's time prefix off again, which the exact report lines
    // need.
    station = nullptr;
    SetUp();
    station->Settings().Chat.Enable.Set(c.chatOn);
    station->Settings().General.UseHTMLTags.Set(c.htmlOn);
    // Greeted has already taken "#STP1", so what arrives from here on is the result of the one
    // text sent below.
    auto a = Greeted();
    auto b = Greeted(u"127.0.0.2"_s);
    a->Send(c.sent);
    EXPECT_TRUE(a->Got(c.toSender));
    if (!c.toOther.isEmpty()) {
      EXPECT_TRUE(b->Got(c.toOther));
    }
    // A surplus answer could still be on its way, so the two emptiness checks would prove little
    // without this wait.
    Settle();
    EXPECT_TRUE(a->received.isEmpty()) << a->received.toStdString();
    EXPECT_TRUE(b->received.isEmpty()) << b->received.toStdString();
    // The whole list is compared, not just its last line, so an extra line fails as well as a
    // missing one.
    EXPECT_EQ(Relay().ChatView(), c.viewLine.isEmpty() ? QStringList() : QStringList{c.viewLine});
    EXPECT_EQ(Relay().LastMessageLabel.Get(), c.label);
    EXPECT_EQ(station->Listeners().LastChatMessage.Get(), c.last);
    EXPECT_EQ(station->Stats().ChatMessageCount, c.counted);
    if (!c.report.isEmpty()) {
      EXPECT_TRUE(station->Report().Lines().contains(c.report));
    }
  }
}

TEST_F(ChatRelayTest, IncomingMessagesArcp1) {
  // The dialect and the three greeting switches are set before the players connect, because the
  // greeting goes out on connection.
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  StationSettings& settings = station->Settings();
  settings.General.UpdateID3Tags.Set(false);  // no greeting in the way
  settings.General.SendInfoRadio.Set(false);
  settings.Chat.SendLastMessage.Set(false);
  // ChatPlayer is used instead of Greeted, which waits for the "#STP1" that ARCP1 players do not
  // get.
  auto a = ChatPlayer();
  auto b = ChatPlayer(u"127.0.0.2"_s);

  a->Send("#MAnn|a|b :-)");  // the whole rest is the message; no smileys in ARCP1
  EXPECT_TRUE(a->Got("#MAnn|a|b :-)"));
  EXPECT_TRUE(b->Got("#MAnn|a|b :-)"));
  // Only the first bar splits "#MAnn|a|b :-)", giving the nick "Ann" and the message "a|b :-)".
  // The head has no font tag, as an ARCP1 message carries no colour.
  EXPECT_EQ(Relay().ChatView(), QStringList{u"<b>Ann</b> (127.0.0.1): a|b :-)"_s});
  EXPECT_EQ(Relay().LastMessageLabel.Get(), u"<b>Ann</b> (127.0.0.1): a|b :-)"_s);
  EXPECT_EQ(station->Relay().StatusChat.Get(), u"Ann: a|b :-)"_s);
  EXPECT_EQ(station->Stats().ChatMessageCount, 0);  // ARCP1 is not counted

  // The two refusals below lack the colour field that the ARCP2 notices have. Player B must see
  // neither of them, which the last line checks.
  a->Send("#MAnn|");
  EXPECT_TRUE(a->Got(W(u"#MRadio|<b>Отправка пустых сообщений запрещена</b>"_s)));
  settings.Chat.Enable.Set(false);
  a->Send("#MAnn|hi");
  EXPECT_TRUE(a->Got(W(u"#MRadio|<b>Отправка сообщений запрещена</b>"_s)));
  Settle();
  EXPECT_TRUE(a->received.isEmpty());
  EXPECT_TRUE(b->received.isEmpty());
}

TEST_F(ChatRelayTest, PersonalMessageIsShownOnlyWhateverTheSwitches) {
  // These two switches make a "#M" message be refused or stripped. A "#FDJ" text passes both: it
  // keeps its <i> tags and gets its line in the view.
  station->Settings().Chat.Enable.Set(false);
  station->Settings().General.UseHTMLTags.Set(false);
  auto a = Greeted();
  a->Send("#FDJAnn|<i>hi</i> O:-) :-D");
  // Nothing is sent back for a personal message, so there are no bytes to wait for and the view
  // itself is watched.
  ASSERT_TRUE(test::WaitUntil([&] { return !Relay().ChatView().isEmpty(); }));
  // "O:-)" becomes "O" and image 0, because the entry for ":-)" matches its tail; ":-D" is image
  // 3. The label below keeps both as text.
  EXPECT_EQ(Relay().ChatView().first(),
            u"<b>Ann</b> [персональное] (127.0.0.1): <i>hi</i> O<img src=\"idx:0\"> "
            u"<img src=\"idx:3\">"_s);
  EXPECT_EQ(Relay().LastMessageLabel.Get(),
            u"<b>Ann</b> [персональное] (127.0.0.1): <i>hi</i> O:-) :-D"_s);
  Settle();
  EXPECT_TRUE(a->received.isEmpty());
  EXPECT_EQ(station->Listeners().LastChatMessage.Get(), QString());
  EXPECT_EQ(station->Stats().ChatMessageCount, 0);
}

TEST_F(ChatRelayTest, RefusedEmptyMessageEndsTheDispatchAndOthersPassOn) {
  // The relay stands before the handlers installed earlier and passes every other message on.
  RecordingHandlers later;
  // Must come before the relay is built, since the relay passes messages on to the handlers it
  // finds installed at that moment.
  L().SetHandlers(&later);
  // Declared after later and therefore destroyed before it, so the relay does not outlive the
  // handlers it passes messages to.
  ChatRelay relay(L(), station->Settings(), station->Report(), station->Prompt(), station->Stats());
  auto a = Greeted();

  // "#M||#VOTE5": nick and message empty, the rest "#VOTE5" left for the tests after "#M".
  a->Send("#M||#VOTE5");
  EXPECT_TRUE(a->Got(W(u"#MRadio|<b>Отправка пустых сообщений запрещена</b>|FF0000|"_s)));
  Settle();
  // The refusal ends the dispatch of the whole text, so the "#VOTE5" behind the empty message must
  // not arrive as a vote.
  EXPECT_TRUE(later.calls.isEmpty()) << later.calls.join(u' ').toStdString();

  // With this switch off the same bytes are relayed as they are and the dispatch goes on. The rest
  // then matches the vote test and reaches the later handlers with its tag, as their only call.
  station->Settings().Radio.NoEmptyMessages.Set(false);
  a->Send("#M||#VOTE5");
  EXPECT_TRUE(a->Got("#M||#VOTE5"));
  EXPECT_TRUE(test::WaitUntil([&] { return !later.calls.isEmpty(); }));
  EXPECT_EQ(later.calls, QStringList{u"TrackVote:#VOTE5"_s});
}

TEST_F(ChatRelayTest, StatusBarFollowsItsSwitch) {
  auto a = Greeted();
  a->Send("#MAnn|:-P|FF0000|");
  ASSERT_TRUE(a->Got("#MAnn|:-P|FF0000|"));
  // The status text shows the smiley as an image, like the view line and unlike LastMessageLabel.
  EXPECT_EQ(station->Relay().StatusChat.Get(), u"Ann: <img src=\"idx:7\">"_s);
  Relay().Options.IncomingToStatusBar.Set(false);
  a->Send("#PAnn|Bob|x|FF0000");
  // The relayed bytes prove that the second message was handled, so the old status text below is
  // the work of the switch and not of a message still under way.
  ASSERT_TRUE(a->Got("#PAnn|Bob|x|FF0000|"));
  EXPECT_EQ(station->Relay().StatusChat.Get(), u"Ann: <img src=\"idx:7\">"_s);
}

TEST_F(ChatRelayTest, OperatorLines) {
  auto a = Greeted();
  auto b = Greeted(u"127.0.0.2"_s);
  struct Case {
    const char* name;
    // Run in the loop and not while the table is built, so that each line is sent, received and
    // compared before the next one goes out.
    std::function<void()> send;
    QByteArray wire;
    QString line;
  };
  const Case cases[] = {
      {"send with an empty box", [&] { Relay().SendOperatorMessage(QString()); }, "#DJDJ User||",
       u"<b><font color=\"clGreen\">DJ User</font></b>: "_s},
      {"send: the operator's smileys, O:-) is O and image 0",
       [&] { Relay().SendOperatorMessage(u"O:-)"_s); }, "#DJDJ User|O:-)|",
       u"<b><font color=\"clGreen\">DJ User</font></b>: O<img src=\"idx:0\">"_s},
      {"station line", [&] { Relay().SendStationLine(u"]:->"_s); }, "#00ST]:->|",
       u"<b><u>STATION</u></b>: <img src=\"idx:9\">"_s},
      {"with nick", [&] { Relay().SendWithNick(u"Аноним"_s, u"0080FF"_s, u":-("_s); },
       W(u"#MАноним|:-(|0080FF|"_s),
       u"<b><font color=\"clGray\">Аноним</font></b>: <img src=\"idx:1\">"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send();
    EXPECT_TRUE(a->Got(c.wire));
    EXPECT_TRUE(b->Got(c.wire));
    // The view grows from row to row, so only its newest line belongs to this case.
    EXPECT_EQ(Relay().ChatView().last(), c.line);
  }
  EXPECT_EQ(station->Listeners().LastChatMessage.Get(), u":-("_s);

  // The players connected under ARCP2, but the dialect in force at the time of sending decides the
  // form: the colour "FF0000" is left out, and the view keeps ":-(" as text.
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  Relay().SendWithNick(u"User"_s, u"FF0000"_s, u":-("_s);
  EXPECT_TRUE(a->Got("#MUser|:-("));
  EXPECT_EQ(Relay().ChatView().last(), u"<b><font color=\"clGray\">User</font></b>: :-("_s);
}

TEST_F(ChatRelayTest, ColorConvertIsUpperCaseRedGreenBlue) {
  // Each part takes two digits, with a leading zero where needed: 10, 11, 12 gives "0A0B0C" and
  // not "ABC".
  EXPECT_EQ(ChatRelay::ColorConvert(255, 0, 0), u"FF0000"_s);
  EXPECT_EQ(ChatRelay::ColorConvert(0, 128, 255), u"0080FF"_s);
  EXPECT_EQ(ChatRelay::ColorConvert(10, 11, 12), u"0A0B0C"_s);
}

TEST_F(ChatRelayTest, PrivateMessageGoesToTheChosenRowOnly) {
  auto ann = Listener("Ann", u"127.0.0.1"_s);
  auto bob = Listener("Bob", u"127.0.0.2"_s);
  // Bob's arrival is taken out of Ann's buffer here, so that the check at the end sees only what
  // came later.
  ASSERT_TRUE(ann->Got("#NUSRBob|"));

  // RowId also returns 0 for an unknown nick, so a failed lookup ends in this same refusal.
  EXPECT_FALSE(Relay().OpenPrivateMessage(0));  // no row selected: nothing happens
  EXPECT_FALSE(Relay().PrivatePanelVisible.Get());
  ASSERT_TRUE(Relay().OpenPrivateMessage(RowId(u"Bob"_s)));
  EXPECT_TRUE(Relay().PrivatePanelVisible.Get());
  EXPECT_EQ(station->Relay().SelectedClient.Get(), RowId(u"Bob"_s));

  Relay().SendPrivateMessage(u"psst :-)"_s);
  EXPECT_TRUE(bob->Got("#PDJ User|Bob|psst :-)|FF0000|"));
  // Unlike the other operator lines, the private one keeps ":-)" as text in the view.
  EXPECT_EQ(Relay().ChatView().last(),
            u"<b><font color=\"clGreen\">DJ User</font></b> (личное): psst :-)"_s);
  EXPECT_FALSE(Relay().PrivatePanelVisible.Get());

  // An empty field sends nothing and adds no line; the panel still hides.
  Relay().Options.HidePrivatePanel.Set(false);
  Relay().OpenPrivateMessage(RowId(u"Bob"_s));
  // Taken just before the empty send, so that equal sizes afterwards show that no line was added.
  const qsizetype lines = Relay().ChatView().size();
  Relay().SendPrivateMessage(QString());
  EXPECT_EQ(Relay().ChatView().size(), lines);
  EXPECT_TRUE(Relay().PrivatePanelVisible.Get());  // the switch is off: it stays

  // The chosen row left: nothing sent, the line still added.
  bob->socket.disconnectFromHost();
  // Waits until Bob's row is gone from the list; only then does the next send have a chosen Id
  // without a row.
  ASSERT_TRUE(test::WaitUntil([&] { return L().List().Count() == 1; }));
  Relay().SendPrivateMessage(u"late"_s);
  EXPECT_EQ(Relay().ChatView().last(),
            u"<b><font color=\"clGreen\">DJ User</font></b> (личное): late"_s);
  // Takes the notice of Bob's leaving, so that the empty buffer below shows that "late" did not go
  // to Ann instead.
  EXPECT_TRUE(ann->Got("#DUSRBob|"));
  Settle();
  EXPECT_TRUE(ann->received.isEmpty());

  // ARCP1: the text alone.
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  Relay().OpenPrivateMessage(RowId(u"Ann"_s));
  Relay().SendPrivateMessage(u"hi"_s);
  // The tag "#P" followed directly by the text "hi", without sender, recipient or colour.
  EXPECT_TRUE(ann->Got("#Phi"));
}

TEST_F(ChatRelayTest, ModerationGoesToTheServiceConnections) {
  auto service = ServiceClient();
  auto chat = Greeted();
  // What the service connection got at its opening may still be on its way: each command is
  // looked for at the end of what has come.
  const auto last = [&](const QByteArray& bytes) {
    // Matches only the end of the buffer, then clears all of it whether the bytes came or not, so
    // one command's answer cannot satisfy the check of the next.
    const bool came = test::WaitUntil([&] { return service->received.endsWith(bytes); });
    service->received.clear();
    return came;
  };
  // The line number is held as text, as typed, and turned into a number when the command is built.
  Relay().Options.DeleteLineNumber.Set(u"3"_s);
  Relay().DeleteLineInPlayersChat();
  EXPECT_TRUE(last("#DEL3|"));
  Relay().Options.DeleteLineNumber.Set(u"x"_s);  // not a number reads as 0
  Relay().DeleteLineInPlayersChat();
  EXPECT_TRUE(last("#DEL0|"));
  Relay().ClearPlayersChat();
  EXPECT_TRUE(last("#CLRCH"));
  Settle();
  EXPECT_TRUE(chat->received.isEmpty());
}

TEST_F(ChatRelayTest, CopySaveAndClear) {
  Relay().SendStationLine(u"<i>hi</i> :-)"_s);
  const QString line = u"<b><u>STATION</u></b>: <i>hi</i> <img src=\"idx:0\">"_s;
  EXPECT_EQ(Relay().CopyMessage(0, true), line);
  // Without markup the tags go and the image leaves nothing in its place, so the blank that stood
  // before the smiley remains at the end.
  EXPECT_EQ(Relay().CopyMessage(0, false), u"STATION: hi "_s);
  EXPECT_EQ(Relay().CopyMessage(1, false), QString());  // no such line

  prompt.nextFile = dir.filePath(u"chat.txt"_s);
  // The Cyrillic text makes the saved bytes show the encoding: the file is Windows-1251, with the
  // markup kept and "\r\n" after each line, the last one included.
  Relay().SendStationLine(u"два"_s);
  ASSERT_TRUE(Relay().SaveChat());
  EXPECT_EQ(prompt.calls.back().what, u"SaveFileName"_s);
  EXPECT_EQ(test::ReadBytes(prompt.nextFile), W(line + u"\r\n<b><u>STATION</u></b>: два\r\n"_s));

  prompt.nextFile.clear();  // cancelled: nothing written, no error
  EXPECT_TRUE(Relay().SaveChat());

  int cleared = 0;
  // Connected only now, so the count covers ClearView alone, which must signal once.
  QObject::connect(&Relay(), &ChatRelay::ViewCleared, [&] { ++cleared; });
  Relay().ClearView();
  EXPECT_TRUE(Relay().ChatView().isEmpty());
  EXPECT_EQ(cleared, 1);
}

// A flood of chat lines keeps the view at its bound: the newest lines, the oldest dropped.
TEST_F(ChatRelayTest, TheViewKeepsTheNewestLinesOnly) {
  int dropped = 0;
  QObject::connect(&Relay(), &ChatRelay::OldestLinesDropped, [&](int n) { dropped += n; });
  // One line more than the bound plus a whole batch, so the view overruns its bound and keeps
  // filling after the drop.
  const int total = ChatRelay::kViewLines + ChatRelay::kViewDropBatch + 1;
  for (int i = 0; i < total; ++i) {
    Relay().SendStationLine(QString::number(i));
    // Checked after each line and not just at the end, because the view must not exceed its bound
    // even for a moment between two sends.
    ASSERT_LE(Relay().ChatView().size(), ChatRelay::kViewLines);
  }
  // The lines kept and the lines signalled as dropped must add up, so no line may vanish without
  // the signal.
  EXPECT_EQ(Relay().ChatView().size() + dropped, total);
  EXPECT_EQ(Relay().ChatView().last(), u"<b><u>STATION</u></b>: "_s + QString::number(total - 1));
  // Lines are numbered from 0, so the number of the oldest line left equals the count dropped:
  // after dropping 0 to 99, the first would be 100.
  EXPECT_EQ(Relay().ChatView().first(), u"<b><u>STATION</u></b>: "_s + QString::number(dropped));
}

// Long lines (a listener's line can be a whole read) are bounded by their characters too.
TEST_F(ChatRelayTest, TheViewOfLongLinesStaysWithinItsCharacters) {
  // A thousand such lines make 16,384,000 characters and more. The number in front tells them
  // apart, which lets the last check find the newest line by "999x".
  const QString text(16 * 1024, u'x');
  for (int i = 0; i < 1000; ++i) {
    Relay().SendStationLine(QString::number(i) + text);
  }
  qsizetype chars = 0;
  for (const QString& line : Relay().ChatView()) {
    chars += line.size();
  }
  EXPECT_LE(chars, ChatRelay::kViewChars);
  // An empty view would also satisfy the character bound, so something must remain, and the newest
  // line with it.
  EXPECT_GT(Relay().ChatView().size(), 0);
  EXPECT_TRUE(Relay().ChatView().last().contains(u"999x"_s));
}

TEST(SmileysTest, TablesInTheirOrder) {
  using T = Smileys::Table;
  struct Case {
    QString text;
    T table;
    QString shown;
  };
  const auto img = [](int i) { return Smileys::ImageReference(i); };
  // The first row strings nine smileys together without blanks, so each must be cut exactly at its
  // end. Image 8 is missing there because it belongs to "*ANGEL*", which only the Chat table
  // replaces. In ":-))" the first three characters match and the second bracket stays as text.
  const Case cases[] = {
      {u":-):-(;-):-D:'(O_O:-[:-P]:->"_s, T::Chat,
       img(0) + img(1) + img(2) + img(3) + img(4) + img(5) + img(6) + img(7) + img(9)},
      {u"*ANGEL*"_s, T::Chat, img(8)},
      {u"*ANGEL*"_s, T::Station, u"*ANGEL*"_s},
      {u"O:-)"_s, T::Station, u"O"_s + img(0)},  // entry 0 takes the tail first
      {u"O:-)"_s, T::Chat, u"O"_s + img(0)},
      {u":-)) :-)"_s, T::Chat, img(0) + u") "_s + img(0)},
      {u"no smileys"_s, T::Chat, u"no smileys"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Smileys::ReplaceSmileys(c.text, c.table), c.shown) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace tw
