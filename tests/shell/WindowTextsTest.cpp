/*
 * Drives the shell window's widgets as a user would and compares the result with the station's
 * state, the genre file, the tool tips or the clipboard. The window tests take their widgets by
 * object name from the shared fixture, which also supplies the station and its directory. The
 * prompt test needs no window and answers a modal box from a timer.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include "settings/GenreFile.h"
#include "shell/ShellFixture.h"
#include "shell/ShellPrompt.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

// The setting is read before the click, so editing the field alone must store it; the profile's
// name and genre.txt are checked after OK.
TEST_F(ShellTest, GenreFieldAndItsOkWriteTheStationGenre) {
  auto* genre = Find<QLineEdit>("Edit10");
  auto* ok = Find<QPushButton>("Button24");
  ASSERT_TRUE(genre && ok);
  EXPECT_EQ(genre->text(), u"radio"_s);
  genre->setText(u"Рок и блюз"_s);
  EXPECT_EQ(station->Settings().Radio.Genre.Get(), u"Рок и блюз"_s);
  ok->click();
  EXPECT_EQ(station->Profile().GenreName.Get(), u"Рок и блюз"_s);
  EXPECT_EQ(GenreFile::Read(dir.path() + u"/genre.txt"_s), std::optional(u"Рок и блюз"_s));
}

TEST_F(ShellTest, HintsOfTheTrayAndTheInformationStripAtStart) {
  // Found by type, so the icon must stay a child of the window.
  auto* tray = window->findChild<QSystemTrayIcon*>();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->toolTip(), u"Ostrel Tonwell Station"_s);
  const std::pair<const char*, QString> hints[] = {
      {"Label24", u"Ваш ID радиостанции"_s},
      {"Panel2", u"Версия ПО"_s},
      {"Panel7", u"Версия радио"_s},
      {"Panel26", u"Версия чата"_s},
  };
  for (const auto& [name, hint] : hints) {
    EXPECT_EQ(Find<QLabel>(name)->toolTip(), hint) << name;
  }
}

// A click on a panel of the information strip copies its text.
TEST_F(ShellTest, AClickOnAnInformationPanelCopiesItsText) {
  for (const char* name : {"Label24", "Panel2", "Panel26"}) {
    // Emptied each round so that the previous panel's text cannot pass for this one's.
    QGuiApplication::clipboard()->clear();
    auto* panel = Find<QLabel>(name);
    Click(panel, QPoint(2, 2));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->text()) << name;
    // An empty panel would match the cleared clipboard without any copy.
    EXPECT_FALSE(panel->text().isEmpty()) << name;
  }
}

// The station's Yes/No confirmations carry the information icon; No is the default answer.
TEST(ShellPromptTest, QuestionShowsTheInformationIconAndAnswersNo) {
  ShellPrompt prompt;
  QMessageBox::Icon shown = QMessageBox::NoIcon;
  QString caption;
  // Queued before Question, which blocks until the box is answered; the timer fires inside the
  // box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->icon();
    caption = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(
      prompt.Question(u"Вы действительно хотите удалить \"a.mp3\"?"_s, u"Подтверждение"_s));
  EXPECT_EQ(shown, QMessageBox::Information);
  EXPECT_EQ(caption, u"Подтверждение"_s);
}

}  // namespace
}  // namespace tw::test
