/*
 * Drives the chat pages through their widgets and checks both ends: what a connected player
 * receives over the socket, and what the window and the station's state then show. The fixture
 * leaves each window test with open servers, one identified player and that player's row current
 * in the client list, so a test can act at once. Input arrives as clicks, key events, triggered
 * actions or emitted signals on widgets looked up by object name. Effects that depend on the
 * network are waited for; those inside the window are checked straight after the call. The last
 * test needs no window and checks the picture lookup behind the smileys.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "chat/ChatRelay.h"
#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "platform/text/Cp1251.h"
#include "shell/MiniHtmlDelegate.h"
#include "shell/MiniHtmlLabel.h"
#include "shell/ShellFixture.h"
#include "shell/SmileyDocument.h"
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::Player;
using test::Settle;
using test::WaitUntil;

// The window with both listener servers open on free ports and one identified player, Ann.
class ChatPagesTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    station->Report().AddDate.Set(false);
    // Port 0 lets the system choose a free port, so the number is known only after the servers
    // open and is then read from BoundPort.
    station->Listeners().ChatPort.Set(0);
    station->Listeners().ServicePort.Set(0);
    ASSERT_TRUE(station->Listeners().OpenListenerServers());
    ann = std::make_unique<Player>(station->Listeners().Chat().BoundPort());
    // The greeting is taken in order: the server speaks first, the player answers with its name
    // and colour, and the reply that repeats the name shows it was accepted.
    ASSERT_TRUE(ann->Got("#STP1"));
    ann->Send("#USR0.6.4|Ann|FF0000|");
    ASSERT_TRUE(ann->Got("#00CLAnn|"));
    auto* list = Find<QTreeWidget>("ClientList");
    // The row arrives through the event loop, after the player's reply. It is made current because
    // later commands act on the listener chosen in this list.
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 1; }));
    list->setCurrentItem(list->topLevelItem(0));
  }
  // The player goes before the base fixture is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    ann.reset();
    ShellTest::TearDown();
  }

  // sendEvent delivers the key directly and returns after it is handled, so the target needs no
  // focus and the event can live on the stack.
  static void PressEnter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  // Searches depth first: an entry's own text is compared before its submenu is entered, and the
  // first exact match wins. Null means no match at any level.
  static QAction* FindEntry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
      if (a->text() == text) {
        return a;
      }
      if (QAction* found = a->menu() ? FindEntry(a->menu(), text) : nullptr) {
        return found;
      }
    }
    return nullptr;
  }
  QAction* MenuEntry(QMenu* menu, const QString& text) {
    QAction* found = FindEntry(menu, text);
    EXPECT_NE(found, nullptr) << text.toStdString();
    return found;
  }

  std::unique_ptr<Player> ann;
};

TEST_F(ChatPagesTest, EnterSendsTheInputBoxAndTheViewShowsTheLine) {
  auto* input = Find<QPlainTextEdit>("Edit8");
  input->setPlainText(u"привет :-)"_s);
  PressEnter(input);
  // The player gets the smiley as typed, in Windows-1251, while the view's row holds it as the
  // picture idx:0. The row keeps two forms: the line with the named colour clGreen, and the safe
  // one where that name has become #008000.
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#DJDJ User|привет :-)|")));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  auto* view = Find<QListWidget>("HTMListBox1");
  ASSERT_EQ(view->count(), 1);
  EXPECT_EQ(view->item(0)->data(MiniHtmlDelegate::kLineRole).toString(),
            u"<b><font color=\"clGreen\">DJ User</font></b>: привет <img src=\"idx:0\">"_s);
  EXPECT_EQ(view->item(0)->data(MiniHtmlDelegate::kSafeRole).toString(),
            u"<b><font color=\"#008000\">DJ User</font></b>: привет <img src=\"idx:0\">"_s);

  Click(Find<QPushButton>("Button22"), {5, 5});  // "STATION" with the empty box
  // An empty box still sends: the player gets a line without text and the view gains a second row.
  EXPECT_TRUE(ann->Got("#00ST|"));
  EXPECT_EQ(view->count(), 2);
  Click(Find<QPushButton>("ToolButtonClearView"), {5, 5});
  EXPECT_EQ(view->count(), 0);
}

TEST_F(ChatPagesTest, TheViewDropsTheOldestRowsWithTheRelay) {
  auto* view = Find<QListWidget>("HTMListBox1");
  ChatRelay& relay = station->Relay();
  // Each row's text is its own number, counted from 0. If the oldest n rows go, the new first row
  // must therefore read n; dropping from the wrong end would leave "0" there.
  for (int i = 0; i < 600; ++i) {
    emit relay.LineAdded(QString::number(i));
  }
  emit relay.OldestLinesDropped(ChatRelay::kViewDropBatch);
  ASSERT_EQ(view->count(), 600 - ChatRelay::kViewDropBatch);
  EXPECT_EQ(view->item(0)->data(MiniHtmlDelegate::kLineRole).toString(),
            QString::number(ChatRelay::kViewDropBatch));
}

TEST_F(ChatPagesTest, FormattingWrapsTheSelectionAndSendWithNickUsesTheColour) {
  auto* input = Find<QPlainTextEdit>("Edit8");
  input->setPlainText(u"жирно"_s);
  input->selectAll();
  Find<QToolButton>("ToolButtonBold")->click();
  EXPECT_EQ(input->toPlainText(), u"<b>жирно</b>"_s);
  // Moving the caret to the end clears any selection, which would otherwise be wrapped by the link
  // button.
  input->moveCursor(QTextCursor::End);
  Find<QToolButton>("ToolButtonLink")->click();  // no selection: the pair at the caret
  EXPECT_EQ(input->toPlainText(), u"<b>жирно</b><a href=\"http://\"></a>"_s);

  auto* colours = Find<QComboBox>("ColorBox1");
  const int red = colours->findText(u"Красный"_s);  // the tag keeps the name players know
  ASSERT_GE(red, 0);
  colours->setCurrentIndex(red);
  input->setPlainText(u"x"_s);
  input->selectAll();
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is emitted by hand.
  emit colours->activated(red);
  EXPECT_EQ(input->toPlainText(), u"<font color=\"clRed\">x</font>"_s);

  Find<QComboBox>("Edit13")->setCurrentText(u"Аноним"_s);
  Find<QToolButton>("ToolButtonSendWithNick")->click();
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#MАноним|<font color=\"clRed\">x</font>|FF0000|")));
}

TEST_F(ChatPagesTest, AListenersMarkupIsShownOnlyInItsSafeForm) {
  const QByteArray hostile =
      "#MAnn|<img src=\"file:///etc/passwd\"><a href=\"file:///\">f</a><script>s</script>"
      "<a href=\"https://ok.example\">ok</a> :-)|FF0000|";
  ann->Send(hostile);
  ASSERT_TRUE(ann->Got(hostile));  // relayed byte for byte
  auto* view = Find<QListWidget>("HTMListBox1");
  ASSERT_TRUE(WaitUntil([&] { return view->count() == 1; }));
  const QString safe = view->item(0)->data(MiniHtmlDelegate::kSafeRole).toString();
  // Piece by piece: the file picture is gone, the file link keeps its text "f" but loses its
  // target, the script tags go and leave their "s", the https link stays whole, and the smiley
  // becomes idx:0.
  EXPECT_EQ(safe,
            u"<b><font color=\"#FF0000\">Ann</b></font> (127.0.0.1): <a>f</a>s"
            u"<a href=\"https://ok.example\">ok</a> <img src=\"idx:0\">"_s);
  auto* label = Find<MiniHtmlLabel>("HTMLabel1");
  EXPECT_FALSE(label->toHtml().contains(u"file:"_s));
  EXPECT_FALSE(label->toHtml().contains(u"script"_s));
  EXPECT_TRUE(label->MiniHtml().contains(u"<script>"_s));  // the state itself is unchanged
}

TEST_F(ChatPagesTest, DoubleClickOpensThePrivatePanelAndItsSendHidesIt) {
  auto* list = Find<QTreeWidget>("ClientList");
  auto* panel = Find<QWidget>("Panel12");
  // isHidden reads the panel's own hidden flag, so the check does not depend on whether the window
  // itself is on screen.
  EXPECT_TRUE(panel->isHidden());
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(Find<QLabel>("LabelPrivate")->text(), u"Личное сообщение для Ann:"_s);
  Find<QLineEdit>("Edit11")->setText(u"лично"_s);
  Find<QPushButton>("ButtonSendPrivate")->click();
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#PDJ User|Ann|лично|FF0000|")));
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(Find<QLineEdit>("Edit11")->text().isEmpty());
}

TEST_F(ChatPagesTest, ListenerMenuToolBarAndMainMenuReachTheListeners) {
  auto* menu = Find<QMenu>("PopupMenuListeners");
  // The answer is set before the entry is triggered, because the command asks for the new nick
  // while it runs.
  prompt.inputAnswer = true;
  prompt.nextInput = u"Анна"_s;
  MenuEntry(menu, u"Сменить ник..."_s)->trigger();
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#NICKАнна|")));
  EXPECT_EQ(station->Listeners().List().Rows()[0].Nick, u"Анна"_s);
  Find<QTreeWidget>("ClientList")->setCurrentItem(Find<QTreeWidget>("ClientList")->topLevelItem(0));

  MenuEntry(menu, u"Скопировать ник в буфер"_s)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Анна"_s);

  Find<QAction>("ToolButtonWarn")->trigger();
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#WВедите себя прилично в чате|")));

  Find<QLineEdit>("sEdit4")->setText(u"1000"_s);
  // setText emits textChanged but not textEdited, so the operator's typing is completed by hand
  // before the button is pressed.
  emit Find<QLineEdit>("sEdit4")->textEdited(u"1000"_s);
  Find<QPushButton>("ButtonQualityToSelected")->click();
  EXPECT_TRUE(ann->Got("#RQLT1000|170|170|"));

  auto* mainMenu = Find<QMenu>("MainMenu");
  QAction* all = MenuEntry(mainMenu, u"Отключить всех"_s);
  // Triggering a disabled action does nothing, so this stops the test with a clear cause instead
  // of a missing message later.
  ASSERT_TRUE(all->isEnabled());
  all->trigger();
  EXPECT_TRUE(ann->Got("#RSTP"));
  MenuEntry(mainMenu, u"Разослать всем уведомление о рестарте радио"_s)->trigger();
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#RSTR180000|Обновление ПО|")));

  QAction* chat = MenuEntry(mainMenu, u"Чат"_s);
  ASSERT_TRUE(chat->isEnabled());
  chat->trigger();  // unchecked: the chat server closes
  EXPECT_FALSE(station->Listeners().Chat().IsOpen());
  EXPECT_TRUE(ann->WaitClosed());
}

TEST_F(ChatPagesTest, SettingsPagesOfTheChatNoticesAndStationData) {
  // "Текст уведомлений": an edit in place is the text the next warning quotes.
  auto* notices = Find<QWidget>("SettingsNotices")->findChild<QTreeWidget*>(u"NoticeList"_s);
  ASSERT_NE(notices, nullptr);
  notices->topLevelItem(0)->setText(0, u"Тише!"_s);
  station->Actions().Warn(station->Listeners().List().Rows()[0].Id);
  EXPECT_TRUE(ann->Got(Cp1251::Encode(u"#WТише!|")));

  // "Чат": the unstored switches are the relay's.
  Find<QCheckBox>("CheckBox54")->setChecked(false);
  EXPECT_FALSE(station->Relay().Options.IncomingToStatusBar.Get());
  auto* stationNick = Find<QLineEdit>("Edit21");
  EXPECT_EQ(stationNick->text(), u"Radio"_s);

  // "Данные радиостанции": "Доступно голосование" and "Обновить данные".
  Find<QCheckBox>("CheckBox62")->setChecked(false);
  Find<QPushButton>("ButtonUpdateStationData")->click();
  EXPECT_TRUE(WaitUntil([&] { return ann->received.startsWith("SERVERINFO"); }));
  // Clearing the voting box shows up as the F in the last field of the line.
  EXPECT_TRUE(station->Listeners().StationInfoLine.Get().endsWith(u"|F|"_s));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(SmileyDocumentTest, TenPicturesOfTwentyPixelsAndNoOtherResource) {
  for (int i = 0; i < 10; ++i) {
    const QVariant picture =
        SmileyDocument::Smiley(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:%1").arg(i)));
    ASSERT_TRUE(picture.canConvert<QImage>()) << i;
    EXPECT_EQ(picture.value<QImage>().size(), QSize(20, 20));
  }
  // Two numbers must give two pictures, or one image repeated ten times would pass the loop above.
  EXPECT_NE(SmileyDocument::Picture(0), SmileyDocument::Picture(1));
  // The names cover the first number past the end, a number that does not parse, and files, web
  // addresses and built-in resources. Each must give an invalid variant.
  for (const char* name : {"idx:10", "idx:x", "file:///etc/passwd", "http://example.org/a.png",
                           "qrc:/icon.png", ":/icon.png"}) {
    EXPECT_FALSE(
        SmileyDocument::Smiley(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)))
            .isValid())
        << name;
  }
  // A document that shows a listener's line finds the smiley and nothing else.
  SmileyDocument doc;
  doc.setHtml(QStringLiteral("<img src=\"idx:3\"><img src=\"file:///etc/passwd\">"));
  EXPECT_TRUE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:3"))).isValid());
  EXPECT_FALSE(
      doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd")))
          .isValid());
}

}  // namespace
}  // namespace tw
