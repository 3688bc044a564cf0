#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "broadcast/RadioControl.h"
#include "broadcast/TrackSequencer.h"
#include "chat/ChatRelay.h"
#include "chat/ListenerList.h"
#include "chat/ListenerServers.h"
#include "shell/CaptionWidth.h"
#include "shell/QtTranslation.h"
#include "shell/ShellFixture.h"
#include "shell/Skins.h"
#include "shell/WrappingTabBar.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

void LetLayoutsSettle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
}

// Every entry of the main and tray menus carries an object name (the name its command is
// wired by), and an entry whose command exists is usable.
TEST_F(ShellTest, MenuEntriesAreNamedAndTheExistingCommandsWired) {
  for (const char* menuName : {"MainMenu", "TrayMenu"}) {
    QList<QMenu*> menus = Find<QMenu>(menuName)->findChildren<QMenu*>();
    menus.append(Find<QMenu>(menuName));
    for (QMenu* menu : menus) {
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->menu() == nullptr) {
          EXPECT_FALSE(action->objectName().isEmpty()) << action->text().toStdString();
        }
      }
    }
  }
  for (const char* name : {"N118",
                           "N119",
                           "N131",
                           "N132",
                           "N71",
                           "MenuQuickLoad",
                           "MenuQuickSave",
                           "N37",
                           "MenuRefresh",
                           "IP2",
                           "MenuCheckFiles",
                           "MenuStationInfoToAll",
                           "MenuRestartNotice",
                           "MenuDisconnectAll",
                           "CheckBox21",
                           "N74",
                           "N129",
                           "N30",
                           "N31",
                           "N28",
                           "N29",
                           "TrayStartOver",
                           "TrayAbout",
                           "N26"}) {
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Find<QWidget>("Image3")->isEnabled());

  // "Локальное радио" is the stored LocalMode; "Обновить IP" writes the address line.
  Find<QAction>("CheckBox21")->trigger();
  EXPECT_TRUE(station->Settings().Radio.LocalMode.Get());
  const int lines = station->Report().Lines().size();
  Find<QAction>("IP2")->trigger();
  EXPECT_EQ(station->Report().Lines().size(), lines + 1);
  EXPECT_TRUE(station->Report().Lines().last().contains(u"IP-адрес обновлен ("_s));
}

// The tray's "Начать заново" does what "Начать сначала" does: back to the first row.
TEST_F(ShellTest, TrayStartOverGoesBackToTheFirstRow) {
  for (int i = 0; i < 3; ++i) {
    const QString file = dir.path() + u"/%1.mp3"_s.arg(i);
    WriteBytes(file, QByteArray("not audio"));
    station->Playlist().AddFile(file);
  }
  station->Radio().Tracks().Next();
  ASSERT_EQ(station->Playlist().Player().CurrentIndex(), 1);
  Find<QAction>("TrayStartOver")->trigger();
  EXPECT_EQ(station->Playlist().Player().CurrentIndex(), 0);
}

TEST_F(ShellTest, PanelSwitchesHideAndShowTheirRegions) {
  const std::pair<const char*, const char*> switches[] = {
      {"CheckBox69", "PreviewLevel"}, {"sCheckBox3", "sPanel16"}, {"CheckBox55", "PanelProgress"}};
  for (const auto& [name, region] : switches) {
    SCOPED_TRACE(name);
    Find<QCheckBox>(name)->setChecked(false);
    EXPECT_TRUE(Find<QWidget>(region)->isHidden());
    Find<QCheckBox>(name)->setChecked(true);
    EXPECT_FALSE(Find<QWidget>(region)->isHidden());
  }
  // The monitor panel's own "Скрыть" hides it and clears its switch.
  emit Find<QLabel>("sLabel22")->linkActivated(u"hide"_s);
  EXPECT_FALSE(Find<QCheckBox>("sCheckBox3")->isChecked());
  EXPECT_TRUE(Find<QWidget>("sPanel16")->isHidden());
}

TEST_F(ShellTest, IconSwitchesTakeTheIconsAwayAndBack) {
  auto* pages = Find<QTabWidget>("PageControl2");
  EXPECT_FALSE(pages->tabIcon(0).isNull());
  Find<QCheckBox>("CheckBox3")->setChecked(false);
  for (int i = 0; i < pages->count(); ++i) {
    EXPECT_TRUE(pages->tabIcon(i).isNull()) << i;
  }
  Find<QCheckBox>("CheckBox3")->setChecked(true);
  EXPECT_FALSE(pages->tabIcon(0).isNull());

  EXPECT_FALSE(Find<QAction>("N118")->icon().isNull());
  Find<QCheckBox>("CheckBox23")->setChecked(false);
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
  Find<QCheckBox>("CheckBox23")->setChecked(true);
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
}

// Each skin, and skinning off, restyles the open window at once; switching skinning off
// keeps the chosen skin.
TEST_F(ShellTest, SkinChangeRestylesTheVisiblePage) {
  QWidget* page = Find<QWidget>("PageInfo");
  emit station->ShowPage(u"Информация"_s);
  LetLayoutsSettle();
  EXPECT_EQ(window->Look().Skin(), Skins::kIos4);
  EXPECT_EQ(Find<QComboBox>("sComboBox4")->currentText(), u"iOS4"_s);
  std::vector<QImage> looks{page->grab().toImage()};
  for (int skin : {Skins::kWeb, Skins::kOffice2010}) {
    Find<QComboBox>("sComboBox4")->setCurrentIndex(skin);
    LetLayoutsSettle();
    looks.push_back(page->grab().toImage());
  }
  Find<QCheckBox>("CheckBox83")->setChecked(false);
  LetLayoutsSettle();
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_EQ(window->Look().Skin(), Skins::kOffice2010);
  looks.push_back(page->grab().toImage());
  for (std::size_t i = 0; i < looks.size(); ++i) {
    for (std::size_t j = i + 1; j < looks.size(); ++j) {
      EXPECT_NE(looks[i], looks[j]) << i << " " << j;
    }
  }
  Find<QCheckBox>("CheckBox83")->setChecked(true);
  EXPECT_EQ(qApp->styleSheet(), Skins::StyleSheet(Skins::kOffice2010));
}

TEST_F(ShellTest, ALongTitleLeavesTheWindowsWidthUnchanged) {
  LetLayoutsSettle();
  const int width = window->width();
  const QString title = u"Исполнитель - "_s + QString(300, u'Ж');
  station->Playlist().NowPlayingLabel.Set(title);
  station->Playlist().CurrentFileLabel.Set(u"/music/"_s + QString(300, u'x') + u".mp3"_s);
  station->StatusMessage.Set(QString(300, u'e'));
  LetLayoutsSettle();
  EXPECT_EQ(window->width(), width);
  EXPECT_LE(window->minimumSizeHint().width(), MainWindow::kWidth);
  EXPECT_EQ(Find<QLabel>("Label14")->text(), title);  // the full text stays the label's
}

// However narrow the window may be made, and on a laptop's screen, in every skin, each page's
// caption is whole: the tabs take more lines rather than scroll or cut one, the page starts
// below the last line, and a click on a tab of any line opens that page.
TEST_F(ShellTest, EveryPageCaptionIsWholeAndOpensItsPageAtAnyWindowWidth) {
  auto* pages = Find<QTabWidget>("PageControl2");
  auto* bar = qobject_cast<WrappingTabBar*>(pages->tabBar());
  ASSERT_NE(bar, nullptr);
  // The first window is made no taller for lines of tabs it does not need.
  LetLayoutsSettle();
  EXPECT_LE(window->height(), MainWindow::kHeight);
  const QSize smallest(1, 1);  // the window keeps the least its layout allows
  const QSize sizes[] = {smallest, QSize(984, 719), QSize(1366, 768)};
  bool wrapped = false;
  for (int skin : {Skins::kOffice2010, Skins::kIos4, Skins::kWeb}) {
    window->Look().SetSkin(skin);
    for (const QSize& size : sizes) {
      window->resize(size);
      LetLayoutsSettle();
      SCOPED_TRACE(std::to_string(skin) + " " + std::to_string(window->width()) + "x" +
                   std::to_string(window->height()));
      EXPECT_TRUE(pages->rect().contains(bar->geometry()));
      EXPECT_GE(pages->currentWidget()->mapTo(pages, QPoint(0, 0)).y(), bar->geometry().bottom());
      for (int i = 0; i < pages->count(); ++i) {
        const QRect area = bar->TabArea(i);
        const int needs =
            bar->fontMetrics().horizontalAdvance(pages->tabText(i)) + bar->iconSize().width();
        EXPECT_GE(area.width(), needs) << pages->tabText(i).toStdString();
        EXPECT_TRUE(bar->rect().contains(area)) << pages->tabText(i).toStdString();
        for (int j = i + 1; j < pages->count(); ++j) {
          EXPECT_FALSE(area.intersects(bar->TabArea(j))) << i << " " << j;
        }
      }
      wrapped = wrapped || bar->Lines() > 1;
      // The last tab is on the last line.
      const int last = pages->count() - 1;
      Click(bar, bar->TabArea(last).center());
      EXPECT_EQ(pages->currentIndex(), last);
      Click(bar, bar->TabArea(0).center());
      EXPECT_EQ(pages->currentIndex(), 0);
    }
  }
  EXPECT_TRUE(wrapped) << "no size needed a second line of tabs";
}

// At the window's first size each tool bar shows every command: none is left to an
// overflow menu. Visiting a page never grows the window.
TEST_F(ShellTest, EveryToolBarCommandIsReachableAtTheFirstSize) {
  auto* pages = Find<QTabWidget>("PageControl2");
  LetLayoutsSettle();
  const QSize first = window->size();
  for (int tab = 0; tab < pages->count(); ++tab) {
    pages->setCurrentIndex(tab);
    LetLayoutsSettle();
    EXPECT_EQ(window->size(), first) << pages->tabText(tab).toStdString();
    for (QToolBar* bar : pages->widget(tab)->findChildren<QToolBar*>()) {
      if (!bar->isVisible()) {
        continue;
      }
      for (QAction* action : bar->actions()) {
        QWidget* shown = bar->widgetForAction(action);
        if (action->isSeparator() || shown == nullptr) {
          continue;
        }
        EXPECT_TRUE(shown->isVisible() && bar->rect().contains(shown->geometry()))
            << bar->objectName().toStdString() << ": " << action->text().toStdString()
            << shown->objectName().toStdString();
      }
    }
  }
}

// The listener page gives the list its room: every column within the list's width and room
// for many rows, the quality panel scrolling below it.
TEST_F(ShellTest, ListenerListShowsEveryColumnAndManyRows) {
  emit station->ShowPage(u"Слушатели"_s);
  emit station->ShowPage(u"Чат"_s);
  LetLayoutsSettle();
  auto* list = Find<QTreeWidget>("ClientList");
  ASSERT_TRUE(list->isVisible());
  int columns = 0;
  for (int c = 0; c + 1 < list->header()->count(); ++c) {  // the last one takes what is left
    columns += list->header()->sectionSize(c);
  }
  const int last = list->header()->count() - 1;
  EXPECT_GE(list->viewport()->width(), columns + CaptionWidth(list->header(), last));
  EXPECT_GE(list->viewport()->height(), 8 * list->fontMetrics().height());
  // The panel below shows whole: no command half hidden under the list.
  for (const char* name :
       {"ButtonQualityToSelected", "ButtonQualityToAll", "ButtonRestartNotice"}) {
    auto* button = Find<QWidget>(name);
    const QWidget* page = Find<QWidget>("PageListenersChat");
    const QRect at(button->mapTo(page, QPoint(0, 0)), button->size());
    EXPECT_TRUE(button->visibleRegion().boundingRect().height() == button->height() &&
                page->rect().contains(at))
        << name;
  }
}

// A full list of long nicks reads whole, whatever the font; the private panel names whom it
// writes to.
TEST_F(ShellTest, FourHundredListenersShowWholeNicksAndThePrivateAddressee) {
  emit station->ShowPage(u"Слушатели"_s);
  emit station->ShowPage(u"Чат"_s);
  for (int i = 0; i < 400; ++i) {
    ListenerConnection row;
    row.Nick = u"Слушатель-номер-%1"_s.arg(i, 3, 10, QChar(u'0'));  // 20 characters
    row.Version = u"0.6"_s;
    row.Address = u"192.168.100.%1"_s.arg(i % 256);
    row.Colour = u"63FF00"_s;
    station->Listeners().List().Append(row);
  }
  LetLayoutsSettle();
  auto* list = Find<QTreeWidget>("ClientList");
  ASSERT_EQ(list->topLevelItemCount(), 400);
  const QFontMetrics metrics = list->fontMetrics();
  for (int c = 0; c < list->header()->count(); ++c) {
    const QString text = list->topLevelItem(399)->text(c);
    EXPECT_GE(list->header()->sectionSize(c), metrics.horizontalAdvance(text) + 8)
        << text.toStdString();
  }

  station->Relay().PrivateRecipient.Set(u"Слушатель-номер-399"_s);
  station->Relay().PrivatePanelVisible.Set(true);
  LetLayoutsSettle();
  auto* addressee = Find<QLabel>("LabelPrivate");
  EXPECT_TRUE(addressee->text().contains(u"Слушатель-номер-399"_s));
  EXPECT_TRUE(addressee->isVisible());
  EXPECT_GE(addressee->height(), addressee->heightForWidth(addressee->width()));  // all of it
}

// At rest a progress bar is empty, never Qt's busy pattern (range 0..0).
TEST_F(ShellTest, IdleProgressBarsAreEmptyNotBusy) {
  for (QProgressBar* bar : window->findChildren<QProgressBar*>()) {
    EXPECT_GT(bar->maximum(), bar->minimum()) << bar->objectName().toStdString();
    EXPECT_EQ(bar->value(), bar->minimum()) << bar->objectName().toStdString();
  }
  station->Playlist().ProgressMaximum.Set(0);  // a load of one line
  EXPECT_GT(Find<QProgressBar>("ProgressBar3")->maximum(), 0);
  // Under way it shows how far; finished, it is empty again.
  auto* playlistBar = Find<QProgressBar>("ProgressBar3");
  station->Playlist().ProgressMaximum.Set(10);
  station->Playlist().ProgressPosition.Set(5);
  EXPECT_EQ(playlistBar->value(), 5);
  station->Playlist().ProgressPosition.Set(10);
  EXPECT_EQ(playlistBar->value(), playlistBar->minimum());
}

// "Свернуть в трей" hides the window to the tray icon, or minimises it where the desktop has
// no tray; "Открыть" brings it back and the icon goes.
TEST_F(ShellTest, HideToTrayAndOpenBringTheWindowBack) {
  auto* tray = window->findChild<QSystemTrayIcon*>();
  ASSERT_NE(tray, nullptr);
  Find<QToolButton>("sSpeedButton2")->click();
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tray->isVisible());
  } else {
    EXPECT_TRUE(window->isMinimized());
  }
  Find<QAction>("TrayOpen")->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(tray->isVisible());
}

TEST(QtTranslationTest, QtsOwnButtonsSpeakRussian) {
  ASSERT_TRUE(InstallQtTranslation(*qApp));
  QMessageBox box(QMessageBox::Information, u"t"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Да"_s);
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), u"Нет"_s);
}

}  // namespace
}  // namespace tw::test
