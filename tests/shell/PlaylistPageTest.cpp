/*
 * Tests the playlist page against the station's playlist: rows and column widths, the context
 * menu, selection in both directions, the side panels and the tool bar when space is short. The
 * page is given a size and shown before each test, because column widths and visibility have no
 * useful meaning on a hidden page. The station is made but not started. Files are dummies with no
 * real sound in them, so titles come from their names.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "playlist/Playlist.h"
#include "playlist/PlaylistTable.h"
#include "playlist/TagPanel.h"
#include "shell/PlaylistPage.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

class PlaylistPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station = test::MakeStation(dir.path(), prompt);
    page = std::make_unique<PlaylistPage>(*station);
    page->resize(1200, 600);
    page->show();
  }
  // The page refers to the station and is released first.
  void TearDown() override {
    page.reset();
    station.reset();
  }
  // A file the playlist accepts (its tags do not matter here).
  QString File(const QString& name) {
    const QString path = dir.path() + u'/' + name;
    test::WriteBytes(path, QByteArray("not really audio"));
    return path;
  }
  QHeaderView* Header() { return page->Table()->horizontalHeader(); }

  QTemporaryDir dir;
  test::RecordingPrompt prompt;
  std::unique_ptr<Station> station;
  std::unique_ptr<PlaylistPage> page;
};

TEST_F(PlaylistPageTest, TableShowsTheRowsWithTheStoredColumnWidths) {
  QTableView* view = page->findChild<QTableView*>(u"ListView1"_s);
  ASSERT_NE(view, nullptr);
  station->Playlist().AddFile(File(u"a.mp3"_s));
  station->Playlist().AddFile(File(u"b.mp3"_s));
  EXPECT_EQ(view->model()->rowCount(), 2);
  // The second row reads "b", the file name without its extension.
  EXPECT_EQ(view->model()->index(1, 0).data().toString(), u"b"_s);
  EXPECT_EQ(view->model()->headerData(4, Qt::Horizontal).toString(), u"Битрейт"_s);
  EXPECT_TRUE(view->showGrid());
  // The stored widths, each at least its caption's width ("Рейтинг" never cut to "йти").
  const int defaults[] = {250, 380, 30, 60, 60};
  for (int c = 0; c < 5; ++c) {
    const int caption = Header()->fontMetrics().horizontalAdvance(
        view->model()->headerData(c, Qt::Horizontal).toString());
    // Whichever is larger, the stored width or the caption's, is the lower limit. A column stored
    // at 30 with a caption 45 wide must therefore be at least 45.
    EXPECT_GE(Header()->sectionSize(c), std::max(defaults[c], caption)) << c;
    // The stored width is demanded exactly only where it clears the caption by more than 16, so
    // the header's margins cannot matter. A width of 60 is checked for a caption of 40 (60 > 56)
    // but skipped for one of 50 (60 < 66). The title is left out because it stretches.
    if (defaults[c] > caption + 16 && c != PlaylistTable::kTitle) {
      EXPECT_EQ(Header()->sectionSize(c), defaults[c]) << c;
    }
  }
  // The title takes what the others leave: the columns fill the table's width.
  int total = 0;
  for (int c = 0; c < 5; ++c) {
    total += Header()->sectionSize(c);
  }
  // The stored widths add up to 780, well short of a page 1200 wide, so the title has to grow.
  // More than the viewport is allowed, since captions may force columns wider.
  EXPECT_GE(total, view->viewport()->width());
  // The operator's resize is the setting; the column menu hides and restores.
  Header()->resizeSection(0, 321);
  EXPECT_EQ(station->Settings().Playlist.Column0Width.Get(), 321);
  QAction* file = page->findChild<QAction*>(u"N76"_s);
  ASSERT_NE(file, nullptr);
  file->trigger();
  // A hidden section reports width 0. That 0 must not replace the stored width, or showing the
  // column again could not bring back 380.
  EXPECT_EQ(Header()->sectionSize(1), 0);
  file->trigger();
  EXPECT_EQ(Header()->sectionSize(1), 380);
}

TEST_F(PlaylistPageTest, ContextMenuInItsOrderWithLaterEntriesDisabled) {
  QStringList texts;
  QStringList disabled;
  for (QAction* a : page->ContextMenu()->actions()) {
    // Separators are skipped, so the expected list fixes the order of the commands but not their
    // grouping.
    if (a->isSeparator()) {
      continue;
    }
    texts << a->text();
    if (!a->isEnabled()) {
      disabled << a->text();
    }
  }
  EXPECT_EQ(texts,
            (QStringList{u"Воспроизвести в радио"_s, u"Добавить"_s, u"Удалить"_s,
                         u"Добавить в чат"_s, u"Узнать длительность"_s, u"Перечитать ID3 теги"_s,
                         u"Добавить как вариант опроса"_s, u"Скопировать"_s, u"Показать текущий"_s,
                         u"Рассортировать по алфавиту"_s, u"Случайный порядок"_s, u"Прослушать"_s,
                         u"Воспроизвести в системе"_s, u"Конвертировать..."_s,
                         u"Открыть папку с этим файлом"_s, u"Переместить в след за текущим"_s,
                         u"Операции с файлом"_s}));
  // The test adds no files, so the other commands are expected to be enabled even with nothing to
  // act on.
  EXPECT_EQ(disabled, QStringList{u"Прослушать"_s});
}

TEST_F(PlaylistPageTest, SelectionAndRowClickReachTheFacet) {
  Playlist& playlist = station->Playlist();
  playlist.AddFile(File(u"a.mp3"_s));
  playlist.AddFile(File(u"b.mp3"_s));
  QTableView* view = page->Table();
  view->selectRow(1);
  EXPECT_EQ(playlist.Table().SelectedRows(), QList<int>{1});
  // Selecting a row from code raises no click, so the signal is emitted by hand. The click is what
  // sets the playlist's Selected and puts the row's path in the edit field.
  emit view->clicked(view->model()->index(1, 0));
  EXPECT_EQ(playlist.Selected.Get(), 1);
  EXPECT_EQ(page->findChild<QLineEdit*>(u"idfn"_s)->text(), playlist.Table().Row(1).Path);

  // Now the playlist changes the selection and the view follows. Row 1 was selected before, so a
  // count of one also shows that it was dropped.
  playlist.Table().SelectOnly(0);
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].row(), 0);
}

TEST_F(PlaylistPageTest, ToolButtonsShowAndHideThePanels) {
  QWidget* search = page->findChild<QWidget*>(u"Panel34"_s);
  QWidget* tags = page->findChild<QWidget*>(u"PanelID3"_s);
  ASSERT_NE(search, nullptr);
  ASSERT_NE(tags, nullptr);
  // Both panels start hidden on a page that is itself shown, so the clicks below are what reveals
  // them.
  EXPECT_FALSE(search->isVisible());
  EXPECT_FALSE(tags->isVisible());
  page->findChild<QToolButton*>(u"sSpeedButton12"_s)->click();
  page->findChild<QToolButton*>(u"sSpeedButton7"_s)->click();
  EXPECT_TRUE(search->isVisible());
  EXPECT_TRUE(tags->isVisible());
  // The tag panel's state is also held in the playlist, not just in the widget.
  EXPECT_TRUE(station->Playlist().Tags().Visible.Get());
}

// A narrow window: the commands the tool bar cannot show are in its overflow menu, which
// holds the bar's own actions (a button added as a widget could never appear there).
TEST_F(PlaylistPageTest, ToolBarOverflowOffersTheHiddenCommands) {
  auto* bar = page->findChild<QToolBar*>(u"ToolBar1"_s);
  ASSERT_NE(bar, nullptr);
  page->resize(260, 400);
  page->show();
  // The bar moves actions into its overflow while handling layout events, and one pass may post
  // further ones, so several rounds are run before looking.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
  int hidden = 0;
  for (QAction* action : bar->actions()) {
    // An action of this kind is what a tool bar creates for a widget added to it, so finding one
    // would mean a command was not added as a plain action.
    EXPECT_EQ(qobject_cast<QWidgetAction*>(action), nullptr) << action->text().toStdString();
    QWidget* shown = bar->widgetForAction(action);
    // The whole right side is one truth value, adding 1 for a command with no visible button.
    // Separators do not count.
    hidden += !action->isSeparator() && (shown == nullptr || !shown->isVisible());
  }
  EXPECT_GT(hidden, 0);
  // Qt gives its own overflow button this object name. It is looked up by name because the tool
  // bar has no public call that returns it.
  auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->isVisible());
}

}  // namespace
}  // namespace tw
