/*
 * Tests the file search, the folder browser and their links to the playlist on real files in a
 * temporary folder. A test first makes its files, then points the search or the browser at them
 * and waits until the rows have been read, since a selection needs a row that is already listed.
 * Commands then run through buttons, keys, menu entries or the page's own methods, and the results
 * are read from the models, the playlist and the disk. Message boxes block their caller, so a
 * timer set beforehand reads and closes them from inside the box's own event loop.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <QIcon>
#include <QRegularExpression>
#include "convert/Mp3Converter.h"
#include "files/FileSearch.h"
#include "playlist/Playlist.h"

#include "shell/BrowserListModel.h"
#include "shell/FileBrowserPage.h"
#include "shell/PlaylistPage.h"
#include "shell/ShellFixture.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

class FilePagesTest : public ShellTest {
 protected:
  // Creates any missing parent folders first, so the relative path may name a subfolder. The
  // content is 16 bytes of plain text, enough for tests that look at names and sizes, and the full
  // path is returned.
  QString Make(const QString& relative) {
    const QString path = dir.path() + u"/files/"_s + relative;
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    WriteBytes(path, QByteArray("not really audio"));
    return path;
  }
  QString Files() const { return dir.path() + u"/files"_s; }

  static void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }

  // Separators become "-", so one comparison checks the captions, their order and the grouping.
  static QStringList Captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) {
      out.append(a->isSeparator() ? u"-"_s : a->text());
    }
    return out;
  }

  // Follows the table's row order and keeps repeated paths, so tests can check both the order of
  // adding and a file added twice.
  QStringList PlaylistPaths() {
    QStringList out;
    for (const PlaylistEntry& e : station->Playlist().Table().Rows()) {
      out.append(e.Path);
    }
    return out;
  }

  // The names the browser's list shows for its folder, once the model has read it.
  QStringList Listed(FileBrowserPage* page) {
    QStringList out;
    const QAbstractItemView* view = page->ListView();
    const QAbstractItemModel* model = view->model();
    // The rows counted are those under the view's root index, which is the shown folder, and not
    // the top level of the model.
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
      out.append(model->index(r, 0, view->rootIndex()).data().toString());
    }
    return out;
  }

  FileBrowserPage* Browser() { return window->findChild<FileBrowserPage*>(); }

  // The name must already be listed, so callers wait on Listed first. A failed ASSERT leaves this
  // helper but not the calling test. The row is made current as well as selected, because tests
  // pass currentIndex on to Activate.
  void SelectInBrowser(FileBrowserPage* page, const QString& name) {
    QAbstractItemView* view = page->ListView();
    const QModelIndex index = page->ListModel()->IndexOf(page->Folder() + u'/' + name);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
};

TEST_F(FilePagesTest, SearchRowsGoToThePlaylistInListOrderByButtonAndKeys) {
  Make(u"a.mp3"_s);
  Make(u"b.mp3"_s);
  Make(u"c.mp3"_s);
  station->Settings().Search.Path.Set(Files());
  station->Settings().Search.DontReadID3.Set(true);
  auto* start = Find<QPushButton>("btnStart");
  auto* cancel = Find<QPushButton>("btnCancel");
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(cancel->isEnabled());
  start->click();
  // The search finishes while the event loop runs, so the rows are read only after Searching has
  // gone false.
  ASSERT_TRUE(WaitUntil([&] { return !station->Search().Searching.Get(); }));
  EXPECT_TRUE(start->isEnabled());
  auto* view = Find<QTableView>("ListBox2");
  ASSERT_EQ(view->model()->rowCount(), 3);
  // The order in which the search found the files is recorded, not assumed to be alphabetical.
  // Later expectations are built from this list.
  QStringList listed;
  for (int r = 0; r < 3; ++r) {
    listed.append(station->Search().Table().Row(r).path);
  }
  EXPECT_EQ(Find<QLabel>("LabelCount")->text(), u"3"_s);

  view->selectAll();
  Find<QPushButton>("sBitBtn6")->click();
  EXPECT_EQ(PlaylistPaths(), listed);
  // One row leaves the list and the playlist keeps its three. What was listed[1] now stands in row
  // 0.
  Find<QPushButton>("sBitBtn10")->click();
  ASSERT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(station->Search().Table().Row(0).path, listed[1]);

  // Insert adds the selection; Delete removes one row.
  view->selectAll();
  Key(view, Qt::Key_Insert);
  // The two rows left are added again after the first three, so the playlist reads 0, 1, 2, 1, 2
  // by their first positions: repeats are kept.
  EXPECT_EQ(PlaylistPaths(), (listed + QStringList{listed[1], listed[2]}));
  Key(view, Qt::Key_Delete);
  EXPECT_EQ(view->model()->rowCount(), 1);

  auto* menu = window->findChild<QMenu*>(u"PopupMenuSearch"_s);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Captions(menu),
            (QStringList{u"Добавить в плейлист"_s, u"-"_s, u"Прослушать"_s,
                         u"Воспроизвести в системе"_s, u"Конвертировать..."_s,
                         u"Расположение файла"_s, u"Удалить"_s, u"-"_s, u"Очистить"_s}));
}

// Where the desktop cannot open a file or its folder (here: the offscreen platform has no
// opener at all), each command says so and names what it could not open: the menus' entries,
// and the converter's actions after a conversion.
TEST_F(FilePagesTest, TheDesktopsFailureToOpenAFileOrItsFolderIsShownWithThePath) {
  // The probe really asks the desktop to open a folder. Where that works there is no failure to
  // show, so the test is skipped.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(dir.path()))) {
    GTEST_SKIP() << "this platform opens files";
  }
  const QString song = Make(u"song.mp3"_s);
  station->Playlist().AddFile(song);
  // The playlist, the search list and the browser each get the song selected before the table
  // runs, because their menu entries act on the selection.
  station->Playlist().Table().SelectOnly(0);
  station->Settings().Search.Path.Set(Files());
  station->Settings().Search.DontReadID3.Set(true);
  Find<QPushButton>("btnStart")->click();
  ASSERT_TRUE(WaitUntil([&] { return !station->Search().Searching.Get(); }));
  Find<QTableView>("ListBox2")->selectAll();
  FileBrowserPage* browser = Browser();
  browser->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(browser).size() == 1; }));
  SelectInBrowser(browser, u"song.mp3"_s);

  // Returns a command that looks up the menu and its entry when called, not when the table is
  // built. A missing entry is reported with its caption, and the command then ends without
  // triggering anything.
  const auto entry = [this](const char* menuName, const QString& caption) {
    return [this, menuName, caption] {
      auto* menu = window->findChild<QMenu*>(QString::fromLatin1(menuName));
      ASSERT_NE(menu, nullptr);
      for (QAction* a : menu->actions()) {
        if (a->text() == caption) {
          a->trigger();
          return;
        }
      }
      ADD_FAILURE() << "no entry " << caption.toStdString();
    };
  };
  const ConvertAfterActions& converted = station->Converter().AfterActions;
  // The path is what the message must name: the song itself when a file is opened, its folder when
  // the folder is.
  const struct {
    const char* what;
    std::function<void()> open;
    QString path;
  } cases[] = {
      {"search: play", entry("PopupMenuSearch", u"Воспроизвести в системе"_s), song},
      {"search: folder", entry("PopupMenuSearch", u"Расположение файла"_s), Files()},
      {"browser: play", entry("PopupMenuFM", u"Воспроизвести в системе"_s), song},
      {"playlist: play", entry("PopupMenu1", u"Воспроизвести в системе"_s), song},
      {"playlist: folder", entry("PopupMenu1", u"Открыть папку с этим файлом"_s), Files()},
      {"converted: open", [&] { converted.openFile(song); }, song},
      {"converted: folder", [&] { converted.openFolder(song); }, Files()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString shown;
    // The timer is set before the command, which does not return until the box is closed. It fires
    // inside the box's event loop, notes the text and accepts. If no box comes up, shown stays
    // empty and the check below fails.
    QTimer::singleShot(0, [&shown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->icon() == QMessageBox::Warning ? box->text() : u"not a warning"_s;
        box->accept();
      }
    });
    c.open();
    EXPECT_TRUE(shown.contains(u"«"_s + c.path + u"»"_s)) << shown.toStdString();
  }
}

TEST_F(FilePagesTest, BrowserMakesTheFirstFreeNewFolderName) {
  QDir().mkpath(Files() + u"/New Folder"_s);
  QDir().mkpath(Files() + u"/New Folder(2)"_s);
  FileBrowserPage* page = Browser();
  ASSERT_NE(page, nullptr);
  page->ShowFolder(Files());
  // "New Folder" and "New Folder(2)" are taken, so the count goes on to 3. The numbering has no
  // "(1)": the plain name is the first and "(2)" the second.
  page->CreateFolder();
  EXPECT_TRUE(QFileInfo(Files() + u"/New Folder(3)"_s).isDir());
  EXPECT_EQ(page->SelectedPath(), Files() + u"/New Folder(3)"_s);
  // Its name is being edited.
  const auto* editor = page->ListView()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), u"New Folder(3)"_s);
}

TEST_F(FilePagesTest, BrowserMaskFiltersFilesAtOnceAndKeepsFolders) {
  Make(u"song.flac"_s);
  Make(u"notes.txt"_s);
  Make(u"tune.mp3"_s);
  Make(u"sub/x.txt"_s);
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  // The first mask hides both the flac and the txt file. The folder stays although it holds
  // nothing but a txt file, so two rows are left.
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 2; }))
      << Listed(page).join(u',').toStdString();
  EXPECT_EQ(Listed(page), (QStringList{u"sub"_s, u"tune.mp3"_s}));
  auto* mask = Find<QComboBox>("sComboBox3");
  ASSERT_EQ(mask->count(), 2);
  mask->setCurrentIndex(1);
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 3; }));
  // The second mask adds the flac file. The folder still comes first, with the files after it in
  // name order.
  EXPECT_EQ(Listed(page), (QStringList{u"sub"_s, u"song.flac"_s, u"tune.mp3"_s}));
}

// The browser speaks Russian whatever the desktop's language, and every entry has a picture.
TEST_F(FilePagesTest, BrowserNamesTypesSizesAndDatesInRussian) {
  const QString tune = Make(u"tune.mp3"_s);
  // Replaces the 16 bytes from Make with 3000. Divided by 1024 that is about 2.9, which the size
  // column shows as 3 КБ.
  WriteBytes(tune, QByteArray(3000, 'x'));
  Make(u"sub/x.txt"_s);
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 2; }));
  const QAbstractItemView* view = page->ListView();
  const QAbstractItemModel* model = view->model();
  const auto cell = [&](int row, int column) {
    return model->index(row, column, view->rootIndex()).data().toString();
  };
  // Row 0 is the folder and row 1 the file; column 1 is the size and column 2 the type. A folder's
  // size cell is empty.
  const struct {
    int row;
    int column;
    QString text;
  } cases[] = {
      {0, 2, u"Папка"_s}, {1, 2, u"Аудиофайл MP3"_s}, {1, 1, u"3 КБ"_s}, {0, 1, QString()}};
  for (const auto& c : cases) {
    EXPECT_EQ(cell(c.row, c.column), c.text) << c.row << "," << c.column;
  }
  // The file's time differs from run to run, so only the shape is checked: day, month and
  // four-digit year with dots, then hours and minutes.
  EXPECT_TRUE(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"_s)
                  .match(cell(1, 3))
                  .hasMatch())
      << cell(1, 3).toStdString();
  for (int row = 0; row < 2; ++row) {
    EXPECT_FALSE(
        model->index(row, 0, view->rootIndex()).data(Qt::DecorationRole).value<QIcon>().isNull());
  }
}

TEST_F(FilePagesTest, BrowserRemoveLeavesTheFileOnDiskAndRefreshShowsItAgain) {
  const QString song = Make(u"song.mp3"_s);
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 1; }));
  SelectInBrowser(page, u"song.mp3"_s);
  QString asked;
  // RemoveFromList waits in its question box, so the answer has to be arranged beforehand. The
  // title and text are copied before Yes is clicked, as the click closes the box.
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) {
      asked = box->windowTitle() + u'|' + box->text();
      box->button(QMessageBox::Yes)->click();
    }
  });
  page->RemoveFromList();
  EXPECT_EQ(asked, u"Подтверждение|Вы действительно хотите удалить \"song.mp3\"?"_s);
  // The row is gone at once while the file stays on disk; reading the folder again brings it back.
  EXPECT_TRUE(Listed(page).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(song));
  page->Refresh();
  EXPECT_TRUE(WaitUntil([&] { return Listed(page) == QStringList{u"song.mp3"_s}; }));
}

TEST_F(FilePagesTest, BrowserRenameRefusedShowsTheSystemsReason) {
  Make(u"a.mp3"_s);
  Make(u"b.mp3"_s);
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 2; }));
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) {
      shown = box->text();
      box->accept();
    }
  });
  BrowserListModel* model = page->ListModel();
  // The target name already exists, so the rename is refused: setData returns false, a box gives
  // the reason, and both files are still there afterwards.
  EXPECT_FALSE(model->setData(model->IndexOf(Files() + u"/a.mp3"_s), u"b.mp3"_s, Qt::EditRole));
  EXPECT_TRUE(shown.startsWith(u"Не удалось переименовать в \"b.mp3\": "_s)) << shown.toStdString();
  // The expected opening is exactly 36 characters long with its closing space, so a longer text
  // must have something after it.
  EXPECT_GT(shown.size(), 36);  // the reason follows
  EXPECT_EQ(ReadBytes(Files() + u"/b.mp3"_s), QByteArray("not really audio"));
  EXPECT_TRUE(QFileInfo::exists(Files() + u"/a.mp3"_s));
}

TEST_F(FilePagesTest, BrowserDoubleClickOpensAFileAndAddsItToThePlaylist) {
  const QString song = Make(u"song.mp3"_s);
  Make(u"sub/inner.mp3"_s);
  QStringList opened;
  // The system opener is replaced by one that records paths, so no outside program starts and the
  // test can see what would have been opened.
  station->FileTools.openInSystem = [&opened](const QString& path) { opened.append(path); };
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 2; }));

  // Nothing selected: the commands do nothing.
  page->AddToPlaylist();
  page->OpenInSystem();
  EXPECT_TRUE(PlaylistPaths().isEmpty());
  EXPECT_TRUE(opened.isEmpty());

  SelectInBrowser(page, u"song.mp3"_s);
  // Activate is given the current index, as a double click would give it. For a file it does both
  // things: the path is opened and also added to the playlist.
  page->Activate(page->ListView()->currentIndex());
  EXPECT_EQ(opened, QStringList{song});
  EXPECT_EQ(PlaylistPaths(), QStringList{song});

  // A folder opens, and adds nothing.
  SelectInBrowser(page, u"sub"_s);
  page->Activate(page->ListView()->currentIndex());
  // For a folder the same call changes the shown folder instead, and the playlist still holds just
  // the song. Up then returns to the parent.
  EXPECT_EQ(page->Folder(), Files() + u"/sub"_s);
  EXPECT_EQ(PlaylistPaths(), QStringList{song});
  page->Up();
  EXPECT_EQ(page->Folder(), Files());

  EXPECT_EQ(Captions(page->ContextMenu()),
            (QStringList{u"Добавить в плейлист"_s, u"-"_s, u"Воспроизвести"_s,
                         u"Воспроизвести в системе"_s, u"Конвертировать..."_s, u"-"_s, u"Удалить"_s,
                         u"Обновить"_s}));
}

// Names in another code page (Windows-1251 bytes, as old archives hold them) show readably in
// the list and reach their files: the folder opens, the file goes to the playlist and is
// renamed, and the way back up works from inside such a folder.
TEST_F(FilePagesTest, BrowserShowsNamesThatAreNotUtf8ReadablyAndReachesTheirFiles) {
  const QByteArray files = QFile::encodeName(Files());
  ASSERT_TRUE(QDir().mkpath(Files()));
  // The names are raw bytes that are not valid UTF-8. Qt would encode a QString on its own terms,
  // so the folder and files are made with the C calls, which take the bytes as they are.
  const QByteArray folder = files + "/\xC0\xF0\xF5\xE8\xE2";  // "Архив"
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const auto write = [](const QByteArray& path) {
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not really audio", f);
    std::fclose(f);
  };
  write(files + "/\xCF\xE5\xF1\xED\xFF.mp3");  // "Песня.mp3"
  write(folder + "/\xA8\xEB\xEA\xE0.mp3");     // "Ёлка.mp3"
  FileBrowserPage* page = Browser();
  page->ShowFolder(Files());
  ASSERT_TRUE(WaitUntil([&] { return Listed(page).size() == 2; }));
  EXPECT_EQ(Listed(page), (QStringList{u"Архив"_s, u"Песня.mp3"_s}));

  SelectInBrowser(page, u"Песня.mp3"_s);
  page->AddToPlaylist();
  // The playlist holds the readable path, not the raw bytes, and adding the file raised no prompt.
  EXPECT_EQ(PlaylistPaths(), QStringList{Files() + u"/Песня.mp3"_s});
  EXPECT_TRUE(prompt.calls.empty());
  QString properties;
  QTimer::singleShot(0, [&properties] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      properties = box->text();
      box->accept();
    }
  });
  PlaylistPage::ShowFileProperties(window.get(), PlaylistPaths().first());
  // "not really audio" is 16 characters and fputs writes no closing zero, so the right size proves
  // that the readable path led to the real file.
  EXPECT_TRUE(properties.contains(u"Размер: 16 байт"_s)) << properties.toStdString();

  BrowserListModel* model = page->ListModel();
  // The index is found by the readable path, and the list shows the new name straight after the
  // rename, without a wait.
  ASSERT_TRUE(
      model->setData(model->IndexOf(Files() + u"/Песня.mp3"_s), u"Новая.mp3"_s, Qt::EditRole));
  EXPECT_EQ(ReadBytes(Files() + u"/Новая.mp3"_s), QByteArray("not really audio"));
  EXPECT_EQ(Listed(page), (QStringList{u"Архив"_s, u"Новая.mp3"_s}));

  SelectInBrowser(page, u"Архив"_s);
  page->Activate(page->ListView()->currentIndex());
  EXPECT_EQ(page->Folder(), Files() + u"/Архив"_s);
  EXPECT_EQ(Listed(page), QStringList{u"Ёлка.mp3"_s});
  page->Up();
  EXPECT_EQ(page->Folder(), Files());

  // The folder tree names it readably too, and opens it.
  auto* tree = Find<QTreeView>("DirectoryListBox1");
  // The tree's current row has followed the browser to the shown folder, so the test can start
  // from it without searching the tree.
  QModelIndex inTree = tree->currentIndex();
  ASSERT_EQ(inTree.data().toString(), u"files"_s);
  tree->expand(inTree);
  // One child is expected although the folder also holds an mp3 file: the tree lists folders
  // alone.
  ASSERT_EQ(tree->model()->rowCount(inTree), 1);
  inTree = tree->model()->index(0, 0, inTree);
  EXPECT_EQ(inTree.data().toString(), u"Архив"_s);
  // Making the row current is enough to open the folder in the browser; no activation is needed.
  tree->setCurrentIndex(inTree);
  EXPECT_EQ(page->Folder(), Files() + u"/Архив"_s);
  EXPECT_EQ(Listed(page), QStringList{u"Ёлка.mp3"_s});
  // With an error code passed in, remove_all reports a failure there instead of throwing, so a
  // failed cleanup does not fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder.toStdString(), ignored);  // Qt cannot name it to remove it
}

}  // namespace
}  // namespace tw::test
