/*
 * Drives the main window as an operator would and checks it against the station behind it.
 * Controls and settings are compared in both directions, navigation goes through tree clicks as
 * well as the station's ShowPage signal, and the status bar and tab captions follow the station's
 * state. The fixture supplies the station and the window, and most checks read a result right
 * after the action; only the tab counts are waited for.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "shell/ShellFixture.h"
#include "shell/StatusStrip.h"

namespace tw::test {
namespace {

// The page shown is identified by its window title, which matches the caption of its tree node. If
// the stack is missing the result is an empty string, so the comparison fails without a crash.
QString ShownSettingsPage(const MainWindow& window) {
  auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("SettingsPages"));
  return pages != nullptr ? pages->currentWidget()->windowTitle() : QString();
}

// Without options.ini the controls show the settings' defaults, not what a control would
// carry by itself.
TEST_F(ShellTest, FreshStartShowsTheDefaults) {
  EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), QStringLiteral("Трелинка"));
  EXPECT_FALSE(Find<QCheckBox>("CheckBox11")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox26")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox16")->isChecked());
  EXPECT_EQ(Find<QComboBox>("Edit2")->currentText(), QStringLiteral("128"));
  EXPECT_EQ(Find<QLineEdit>("sEdit14")->text(), QStringLiteral("playlist"));
  EXPECT_EQ(Find<QComboBox>("sComboBox5")->currentText(), QStringLiteral("Средний"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Ostrel Tonwell Station 0.7"));
  EXPECT_EQ(window->objectName(), QStringLiteral("TForm1"));
  // Content fits the first size; the offscreen screen, narrower than it, takes off what the
  // content can spare.
  EXPECT_EQ(window->height(), MainWindow::kHeight);
  // The screen's available width less the window's frame is held between the content's minimum and
  // kWidth. With 800 available and a frame 10 wide the result is 790, provided it lies within
  // those limits. The cast gives all three arguments of clamp one type, which the template
  // requires.
  EXPECT_EQ(window->width(),
            std::clamp(window->screen()->availableGeometry().width() -
                           (window->frameGeometry().width() - window->width()),
                       window->minimumSizeHint().width(), int(MainWindow::kWidth)));
}

TEST_F(ShellTest, SettingsControlsAreTheSettings) {
  StationSettings& settings = station->Settings();
  // Text and check boxes are first changed as the operator would. The later lines change settings
  // instead and read the controls.
  Find<QLineEdit>("Edit3")->setText(QStringLiteral("Волна"));
  EXPECT_EQ(settings.Radio.RadioName.Get(), QStringLiteral("Волна"));
  Find<QCheckBox>("CheckBox11")->setChecked(true);
  EXPECT_TRUE(settings.General.RepeateRadio.Get());

  settings.Chat.Enable.Set(false);
  EXPECT_FALSE(Find<QCheckBox>("CheckBox16")->isChecked());
  // The FTP account choices are one group: the last stored choice is the one shown.
  settings.Connection.FTPUser.Set(true);
  EXPECT_TRUE(Find<QAbstractButton>("RadioButton4")->isChecked());
  EXPECT_FALSE(Find<QAbstractButton>("RadioButton3")->isChecked());
  // Only FTPUser was set. FTPDefault turns false because its radio button loses the check and
  // passes that on to its own setting.
  EXPECT_FALSE(settings.Connection.FTPDefault.Get());
}

TEST_F(ShellTest, NavigationTreeHasEveryNodeExpandedAndStartsAtSystem) {
  auto* tree = Find<QTreeWidget>("SettingsTree");
  ASSERT_NE(tree, nullptr);
  QStringList captions;
  // The iterator goes depth first, each parent before its children, so the expected list fixes
  // both the order and the nesting of the captions. Only nodes with children are asked whether
  // they are expanded.
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    captions << (*it)->text(0);
    if ((*it)->childCount() > 0) {
      EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
  }
  EXPECT_EQ(
      captions,
      (QStringList{QStringLiteral("Радио"), QStringLiteral("Данные радиостанции"),
                   QStringLiteral("Параметры звука"), QStringLiteral("Соединение"),
                   QStringLiteral("FTP"), QStringLiteral("Icecast"), QStringLiteral("Прямой эфир"),
                   QStringLiteral("Вид"), QStringLiteral("Чат"), QStringLiteral("Система"),
                   QStringLiteral("Удаленное управление"), QStringLiteral("Текст уведомлений"),
                   QStringLiteral("Бан-лист"), QStringLiteral("Отчет")}));
  // This pins the first node as a parent and not a leaf; the flat list above could not tell the
  // two apart.
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->parent()->text(0), QStringLiteral("Радио"));
  EXPECT_EQ(ShownSettingsPage(*window), QStringLiteral("Система"));
}

TEST_F(ShellTest, ClickOnANodeShowsItsPage) {
  // The settings tab must be in front before clicking, since the tree's item positions mean
  // something only once it is laid out.
  Find<QTabWidget>("PageControl2")->setCurrentWidget(Find<QWidget>("PageSettings"));
  auto* tree = Find<QTreeWidget>("SettingsTree");
  ASSERT_NE(tree, nullptr);
  for (const QString& caption : {QStringLiteral("FTP"), QStringLiteral("Отчет")}) {
    // The recursive flag is needed because a plain search looks at top-level items only.
    QTreeWidgetItem* node = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive)[0];
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the tree widget.
    Click(tree->viewport(), tree->visualItemRect(node).center());
    EXPECT_EQ(ShownSettingsPage(*window), caption);
  }
}

TEST_F(ShellTest, ListenerTabsCarryTheCountsSoonAfterStart) {
  auto* tabs = Find<QTabWidget>("PageControlListeners");
  ASSERT_NE(tabs, nullptr);
  // The counts are not required to be there at once, so both captions are polled together until
  // they carry a zero.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return tabs->tabText(0) == QStringLiteral("Чат (0)") &&
               tabs->tabText(1) == QStringLiteral("Радио (0)");
      },
      1000));
}

// The station's start-up asks for pages by caption; a counted caption is found by its name.
TEST_F(ShellTest, ShowPageSelectsPagesByCaption) {
  // The count makes the tab's caption differ from the name asked for, so an exact comparison with
  // "Радио" would miss it.
  station->RadioTabCaption.Set(QStringLiteral("Радио (3)"));
  auto* listeners = Find<QTabWidget>("PageControlListeners");
  // Starting from the other tab makes the switch to index 1 a real change.
  listeners->setCurrentIndex(0);
  emit station->ShowPage(QStringLiteral("Радио"));
  EXPECT_EQ(listeners->currentIndex(), 1);
  // One request moves two places: the listeners tab and the settings page of the same name.
  EXPECT_EQ(ShownSettingsPage(*window), QStringLiteral("Радио"));
  emit station->ShowPage(QStringLiteral("Информация"));
  EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentWidget(), Find<QWidget>("PageInfo"));
}

TEST_F(ShellTest, ViewSwitchesHideTheirRegions) {
  // Each pair is a check box and the region it governs. The trace inside the loop names the check
  // box, since a failure line alone would not tell which pair broke.
  const std::vector<std::pair<const char*, const char*>> switches{
      {"CheckBox70", "DateLabel1"},
      {"CheckBox52", "Panel1"},
      {"CheckBox50", "StatusBar1"},
      {"CheckBox51", "Panel17"},
  };
  for (const auto& [name, region] : switches) {
    SCOPED_TRACE(name);
    // Visibility is checked before switching as well, so a region that was hidden from the start
    // cannot pass as hidden by its check box.
    EXPECT_TRUE(Find<QWidget>(region)->isVisible());
    Find<QCheckBox>(name)->setChecked(false);
    EXPECT_FALSE(Find<QWidget>(region)->isVisible());
    Find<QCheckBox>(name)->setChecked(true);
    EXPECT_TRUE(Find<QWidget>(region)->isVisible());
  }
}

TEST_F(ShellTest, StatusBarAndAddressShowTheStationState) {
  auto* message = Find<QLabel>("StatusBar1Panel0");
  auto* chat = Find<QLabel>("StatusBar1Panel1");
  EXPECT_EQ(message->width(), 350);
  EXPECT_EQ(chat->width(), 50);
  station->StatusMessage.Set(QStringLiteral("Failed to init codec"));
  EXPECT_EQ(message->text(), QStringLiteral("Failed to init codec"));
  EXPECT_EQ(Find<QLabel>("Label11")->text(), station->Profile().Address.Get());
  // Reading the label back with the strip's own format shows that the two agree; text in another
  // format would give an invalid date.
  EXPECT_TRUE(QDateTime::fromString(Find<QLabel>("DateLabel1")->text(), StatusStrip::DateFormat())
                  .isValid());
  EXPECT_TRUE(StatusStrip::DateFormat().startsWith(QStringLiteral("hh:mm:ss - d")));
}

// "Выйти" goes through the station, whose exit request closes the window and runs the close
// step (Timer2 stops).
TEST_F(ShellTest, ExitClosesTheWindowAndRunsTheCloseStep) {
  // The timer has to be running beforehand, or finding it stopped at the end would prove nothing.
  ASSERT_TRUE(station->Timer2.isActive());
  Find<QAction>("N129")->trigger();
  // The window is closed but not deleted by the exit, so its pointer can still be used here.
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(station->Timer2.isActive());
}

}  // namespace
}  // namespace tw::test
