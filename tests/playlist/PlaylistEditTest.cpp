/*
 * Runs the playlist's editing commands (sort, shuffle, move, remove, search, rename, delete from
 * disk) on small tagged files and checks the rows, selection, report lines and prompts that
 * follow. A test fills the table through List().AddFile, changes it through List() or directly
 * through Table(), then compares Paths(), Ratings() or Titles() with what is expected. The table,
 * the report and the recorded prompts carry over from step to step within a test, so each step
 * starts from the rows and the selection the one before left.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <functional>

#include "PlaylistFixture.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

class PlaylistEditTest : public PlaylistTest {
 protected:
  // n tagged files added in order, named f0.mp3 ...
  QStringList AddN(int n) {
    QStringList files;
    for (int i = 0; i < n; ++i) {
      const QString name = u"f%1"_s.arg(i);
      // Title and artist differ from file to file, so a row's caption tells which file it was
      // built from: f1.mp3 shows as "Af1 - Tf1".
      files << Mp3(name + u".mp3"_s, {u"T"_s + name, u"A"_s + name});
      List().AddFile(files.last());
    }
    return files;
  }
  void SetRating(int row, const QString& rating) {
    // Changes a copy and hands the whole entry back through Update, so the other columns of the
    // row stay as they were.
    PlaylistEntry e = Table().Row(row);
    e.Rating = rating;
    Table().Update(row, e);
  }
  // path -> rating of every row
  QMap<QString, QString> RatingOfPath() {
    // Keyed by path, so two rows of one file would fall together; it suits only tables that hold
    // each file once.
    QMap<QString, QString> out;
    for (const PlaylistEntry& e : Table().Rows()) {
      out.insert(e.Path, e.Rating);
    }
    return out;
  }
};

TEST_F(PlaylistEditTest, SortOrdersByWholePathIgnoringCaseAndKeepsRatings) {
  // Folders D/b, C/z and c/a stand for the drives of the example.
  const QString da = Mp3(u"D/b/a.mp3"_s, {QString(), u"Artist"_s});
  const QString cy = Mp3(u"C/z/y.mp3"_s, {u"Only Title"_s, QString()});
  const QString cx = Mp3(u"c/a/x.mp3"_s);
  for (const QString& p : {da, cy, cx}) {
    List().AddFile(p);
  }
  SetRating(0, u"4"_s);
  SetRating(1, u"2"_s);
  List().SortByFile();
  // Without case the paths compare as c/a/x, c/z/y, d/b/a. A comparison by bytes would put the
  // capital C and D before the small c.
  EXPECT_EQ(Paths(), (QStringList{cx, cy, da}));
  // Ratings travel with their files: the 4 of row 0 ends up last, the 2 stays in the middle, and
  // the unrated file comes first with its 0.
  EXPECT_EQ(Ratings(), (QStringList{u"0"_s, u"2"_s, u"4"_s}));
  // Rebuilt rows follow the rebuilding rule, not the adding one.
  EXPECT_EQ(Titles(), (QStringList{u"N/A - "_s, u"N/A - Only Title"_s, u"Artist - "_s}));
  EXPECT_EQ(ReportTexts().last(), u"Сортировка трансляции"_s);
  ExpectInStep();
}

TEST_F(PlaylistEditTest, CancelledSortLeavesEveryEntryInStep) {
  const QStringList files = AddN(4);
  for (int i = 0; i < 4; ++i) {
    SetRating(i, QString::number(i + 1));
  }
  // Put them in reverse so the sort has work to do; titles mark rows not rebuilt.
  QList<PlaylistEntry> reversed(Table().Rows().crbegin(), Table().Rows().crend());
  for (PlaylistEntry& e : reversed) {
    e.Title = u"old"_s;
  }
  Table().Assign(reversed);
  // A zero timer fires only when events are handled, so the cancel arrives while SortByFile is
  // already at work, not before it.
  QTimer::singleShot(0, &List(), [this] { List().Cancel(); });
  List().SortByFile();
  // Order and ratings are complete in spite of the cancel; only the rebuilding of titles stops.
  // The first row has its new title, the other three still say "old".
  EXPECT_EQ(Paths(), files);
  EXPECT_EQ(Ratings(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
  EXPECT_EQ(Titles(), (QStringList{u"Af0 - Tf0"_s, u"old"_s, u"old"_s, u"old"_s}));
  ExpectInStep();
}

TEST_F(PlaylistEditTest, RandomOrderReachesEveryArrangementAndKeepsRatings) {
  const QStringList files = AddN(3);
  SetRating(0, u"5"_s);
  SetRating(2, u"1"_s);
  const QMap<QString, QString> ratings = RatingOfPath();
  QSet<QString> seen;
  // Three files have 3! = 6 arrangements, and the loop ends once all were seen. With an even
  // shuffle, 300 runs miss one with a chance of about 6 * (5/6)^300, which is practically zero.
  for (int run = 0; run < 300 && seen.size() < 6; ++run) {
    List().RandomOrder();
    // Compared by path, not by row, because the rows are what the shuffle changes.
    EXPECT_EQ(RatingOfPath(), ratings);
    seen.insert(Paths().join(u'|'));
  }
  EXPECT_EQ(seen.size(), 6);
  ExpectInStep();
  EXPECT_EQ(ReportTexts().last(), u"Случайное воспроизведение трансляции"_s);

  // A table of one row has a single arrangement and must come through the shuffle unchanged.
  Table().Clear();
  List().AddFile(files[1]);
  List().RandomOrder();
  EXPECT_EQ(Paths(), QStringList{files[1]});
}

TEST_F(PlaylistEditTest, RandomOrderCancelledInItsFirstPassChangesNothing) {
  const QStringList files = AddN(3);
  // AddFile has written lines of its own; without this the empty report at the end could not be
  // expected.
  Report().Clear();
  // The same cancel as in the sort test, but with another result: a sort keeps its new order,
  // while a shuffle stopped this early leaves order and titles alone and writes no line.
  QTimer::singleShot(0, &List(), [this] { List().Cancel(); });
  List().RandomOrder();
  EXPECT_EQ(Paths(), files);
  EXPECT_EQ(Titles(), (QStringList{u"Af0 - Tf0"_s, u"Af1 - Tf1"_s, u"Af2 - Tf2"_s}));
  EXPECT_TRUE(ReportTexts().isEmpty());
}

TEST_F(PlaylistEditTest, EmptyPlaylistSortsAndShufflesToNothing) {
  List().SortByFile();
  List().RandomOrder();
  EXPECT_TRUE(ReportTexts().isEmpty());
  // With no rows to work on, neither command may leave the playlist marked as busy.
  EXPECT_FALSE(List().OperationRunning.Get());
}

TEST_F(PlaylistEditTest, MovesStopAtTheBoundsAndKeepTheCurrentIndex) {
  const QStringList f = AddN(3);
  List().Player().SetCurrentIndex(1);
  Table().SelectOnly(0);
  // Row 0 has nothing above it and row 2, further down, nothing below it, so both moves must leave
  // the order alone and not wrap round.
  List().MoveUp();
  EXPECT_EQ(Paths(), f);
  Table().SelectOnly(2);
  List().MoveDown();
  EXPECT_EQ(Paths(), f);
  List().MoveUp();
  EXPECT_EQ(Paths(), (QStringList{f[0], f[2], f[1]}));
  // The selection goes along from row 2 to row 1, so the next command acts on the same track and
  // can bring it back.
  EXPECT_EQ(Table().SelectedRows(), QList<int>{1});
  List().MoveDown();
  EXPECT_EQ(Paths(), f);
  EXPECT_EQ(Table().SelectedRow(), 2);
  EXPECT_EQ(List().Player().CurrentIndex(), 1);
  ExpectInStep();

  // No selection: nothing.
  Table().ClearSelection();
  List().MoveUp();
  List().MoveDown();
  List().MoveAfterCurrent();
  EXPECT_EQ(Paths(), f);
}

TEST_F(PlaylistEditTest, MoveAndAddAfterTheCurrentTrack) {
  const QStringList f = AddN(4);
  List().Player().SetCurrentIndex(1);
  Table().SelectOnly(3);
  List().MoveAfterCurrent();
  // The current index is 1, so f3 goes from row 3 to row 2 and f2 slides down to row 3.
  EXPECT_EQ(Paths(), (QStringList{f[0], f[1], f[3], f[2]}));
  // Unlike MoveUp and MoveDown, this move drops the selection; SelectedRow gives -1 when there is
  // none.
  EXPECT_EQ(Table().SelectedRow(), -1);

  // Current on the last position, the selected row above it: the row goes to the end.
  List().Player().SetCurrentIndex(3);
  Table().SelectOnly(0);
  List().MoveAfterCurrent();
  // One past the current index would be 4, beyond the four rows. Once f0 is taken out the others
  // move up by one, and it lands on 3, the last place.
  EXPECT_EQ(Paths(), (QStringList{f[1], f[3], f[2], f[0]}));

  List().Player().SetCurrentIndex(0);
  const QString extra = Mp3(u"extra.mp3"_s, {u"X"_s, u"Y"_s});
  // The prompt hands out nextFile when AddAfterCurrent asks for a file; with the current index 0
  // the new row must be row 1.
  prompt.nextFile = extra;
  List().AddAfterCurrent();
  EXPECT_EQ(Paths(), (QStringList{f[1], extra, f[3], f[2], f[0]}));
  EXPECT_EQ(Table().Row(1).Title, u"Y - X"_s);

  // A chosen path with no file behind it adds no row.
  prompt.nextFile = Path(u"missing.mp3"_s);
  List().AddAfterCurrent();
  EXPECT_EQ(Paths(), (QStringList{f[1], extra, f[3], f[2], f[0]}));
  ExpectInStep();
}

TEST_F(PlaylistEditTest, RemovingThreeSelectedRowsWritesThreeLines) {
  const QStringList f = AddN(5);
  Report().Clear();
  Table().SetSelection({1, 2, 3});
  List().RemoveSelected();
  EXPECT_EQ(Paths(), (QStringList{f[0], f[4]}));
  // The rows go in one command, but the report still gets a line for each.
  EXPECT_EQ(ReportTexts(), QStringList(3, u"Удаление трека из трансляции"_s));
  ExpectInStep();
}

// The view must not be told of a change to many rows row by row: each command is one
// structural change of the model (one move, one removal or one reset) and at most one
// notice of changed rows for a short list.
TEST_F(PlaylistEditTest, EachCommandChangesTheModelInOneStep) {
  struct Case {
    const char* name;
    std::function<void(Playlist&, PlaylistTable&)> command;
  };
  const Case cases[] = {
      {"sort", [](Playlist& list, PlaylistTable&) { list.SortByFile(); }},
      {"random order", [](Playlist& list, PlaylistTable&) { list.RandomOrder(); }},
      {"move up",
       [](Playlist& list, PlaylistTable& table) {
         table.SelectOnly(3);
         list.MoveUp();
       }},
      {"move after current",
       [](Playlist& list, PlaylistTable& table) {
         table.SelectOnly(5);
         list.MoveAfterCurrent();
       }},
      {"remove adjacent",
       [](Playlist& list, PlaylistTable& table) {
         table.SetSelection({1, 2, 3});
         list.RemoveSelected();
       }},
      {"remove scattered",
       [](Playlist& list, PlaylistTable& table) {
         // Rows 0, 2 and 5 form no single range, so removing them range by range would send
         // several rowsRemoved signals; the command must still make one change.
         table.SetSelection({0, 2, 5});
         list.RemoveSelected();
       }},
  };
  // Filled in the first pass of the loop and put back through Assign before each command, so no
  // case sees the rows another one left.
  QList<PlaylistEntry> start;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (start.isEmpty()) {
      AddN(6);
      start = Table().Rows();
    }
    Table().Assign(start);
    int structural = 0;
    int changed = 0;
    // The four structural signals share one counter: a command may use a move, a removal or a
    // reset, as long as the sum is one.
    const auto count = [&structural] { ++structural; };
    QList<QMetaObject::Connection> spies{
        QObject::connect(&Table(), &QAbstractItemModel::rowsInserted, count),
        QObject::connect(&Table(), &QAbstractItemModel::rowsRemoved, count),
        QObject::connect(&Table(), &QAbstractItemModel::rowsMoved, count),
        QObject::connect(&Table(), &QAbstractItemModel::modelReset, count),
        QObject::connect(&Table(), &QAbstractItemModel::dataChanged, [&changed] { ++changed; })};
    c.command(List(), Table());
    // The lambdas refer to counters that live for one pass of the loop, while the table lives on.
    // The connections must be cut before the pass ends, or later signals would write to dead
    // variables.
    for (const auto& spy : spies) {
      QObject::disconnect(spy);
    }
    EXPECT_EQ(structural, 1);
    // No notice at all is fine too, so this is an upper bound and not an equality.
    EXPECT_LE(changed, 1);
    ExpectInStep();
  }
  // A scattered removal keeps the selection of the rows that stay.
  Table().Assign(start);
  Table().SetSelection({1, 4});
  Table().RemoveRows({0, 2, 3});
  // Old rows 1, 4 and 5 become 0, 1 and 2, so the selection {1, 4} must now read {0, 1}.
  EXPECT_EQ(Paths(), (QStringList{start[1].Path, start[4].Path, start[5].Path}));
  EXPECT_EQ(Table().SelectedRows(), (QList<int>{0, 1}));
  ExpectInStep();
}

TEST_F(PlaylistEditTest, RemoveAllAsksFirst) {
  AddN(2);
  List().Player().SetCurrentIndex(1);
  prompt.answer = false;
  List().RemoveAll();
  EXPECT_EQ(Table().Count(), 2);
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].text, u"Вы действительно хотите очистить все содержимое?"_s);
  prompt.answer = true;
  List().RemoveAll();
  EXPECT_EQ(Table().Count(), 0);
  // Clearing the table leaves the player's index alone: it is still 1 with no rows left.
  EXPECT_EQ(List().Player().CurrentIndex(), 1);
  EXPECT_EQ(ReportTexts().last(), u"Очистка трансляции"_s);
  List().RemoveAll();  // empty: not even asked
  EXPECT_EQ(prompt.calls.size(), 2u);
}

TEST_F(PlaylistEditTest, SearchAddsMatchingRowsToTheSelection) {
  const QStringList f = AddN(3);
  SetRating(1, u"2"_s);
  Table().SelectOnly(1);
  List().Options.SearchColumn.Set(PlaylistTable::kDuration);
  List().Options.SearchText.Set(u"-"_s);
  List().Search();
  // Every duration is "-", so all three rows match; row 1 was selected before and stays so.
  EXPECT_EQ(Table().SelectedRows(), (QList<int>{0, 1, 2}));

  Table().ClearSelection();
  List().Options.SearchColumn.Set(PlaylistTable::kRating);
  List().Options.SearchText.Set(u"0"_s);
  List().Search();
  EXPECT_EQ(Table().SelectedRows(), (QList<int>{0, 2}));

  Table().ClearSelection();
  List().Options.SearchColumn.Set(PlaylistTable::kTitle);
  // Given in lower case while the title is "Af1 - Tf1", so the search must ignore case.
  List().Options.SearchText.Set(u"af1 - tf1"_s);
  List().Search();
  EXPECT_EQ(Table().SelectedRows(), QList<int>{1});

  // Removed from the bottom up, so the first removal does not shift the row meant by the second;
  // only f0 stays.
  Table().RemoveAt(2);
  Table().RemoveAt(1);
  Table().ClearSelection();
  List().Search();  // one row: nothing
  // The text left from the step above could not match f0 anyway. This one does, so only the rule
  // for a single row keeps it unselected.
  List().Options.SearchText.Set(u"af0 - tf0"_s);
  List().Search();
  EXPECT_TRUE(Table().SelectedRows().isEmpty());
}

TEST_F(PlaylistEditTest, HiddenColumnComesBackAtItsDefaultWidth) {
  Settings().Playlist.Column1Width.Set(123);
  List().ToggleColumn(PlaylistTable::kPath);
  // A hidden column is stored as width 0, which overwrites the 123; showing it again therefore
  // cannot bring the old width back.
  EXPECT_EQ(Settings().Playlist.Column1Width.Get(), 0);
  List().ToggleColumn(PlaylistTable::kPath);
  EXPECT_EQ(Settings().Playlist.Column1Width.Get(), 380);
  EXPECT_TRUE(List().Options.ColumnShown[1].Get());
}

TEST_F(PlaylistEditTest, DeleteFromDiskAsksAndTellsWhenTheFileStays) {
  const QStringList f = AddN(3);
  Table().SelectOnly(1);
  prompt.answer = false;
  List().DeleteFromDisk();
  EXPECT_TRUE(QFile::exists(f[1]));
  EXPECT_EQ(prompt.calls.back().text, u"Вы действительно хотите удалить \""_s + f[1] + u"\"?"_s);
  prompt.answer = true;
  List().DeleteFromDisk();
  EXPECT_FALSE(QFile::exists(f[1]));
  EXPECT_EQ(Paths(), (QStringList{f[0], f[2]}));
  EXPECT_EQ(ReportTexts().last(), u"Удаление трека из трансляции"_s);

  // A file the system cannot delete: the reason is shown, the entry goes all the same.
  QFile::remove(f[2]);
  // f2 moved up to row 1 when f1 was removed. The prompt still answers yes, so the deletion is
  // really tried.
  Table().SelectOnly(1);
  List().DeleteFromDisk();
  EXPECT_EQ(prompt.calls.back().what, u"FailureBox"_s);
  EXPECT_TRUE(prompt.calls.back().text.contains(f[2]));
  EXPECT_EQ(Paths(), QStringList{f[0]});
}

TEST_F(PlaylistEditTest, RenameTakesAFileNameOnly) {
  const QStringList f = AddN(2);
  Table().SelectOnly(0);
  EXPECT_EQ(List().RenameDefault(), u"f0.mp3"_s);
  for (const QString& bad : {u"../up.mp3"_s, u"sub/x.mp3"_s, u".."_s, u"."_s, QString()}) {
    // Each refused name leaves row 0 selected and its file in place, so the next one is tried from
    // the same state.
    List().Rename(bad);
    EXPECT_EQ(prompt.calls.back().what, u"Message"_s) << bad.toStdString();
  }
  EXPECT_EQ(Paths(), f);
  EXPECT_TRUE(QFile::exists(f[0]));

  // Valid as a name, but f1.mp3 is another file in the folder, which a rename must not overwrite.
  List().Rename(u"f1.mp3"_s);  // the name is taken
  EXPECT_EQ(prompt.calls.back().what, u"FailureBox"_s);
  EXPECT_EQ(Paths(), f);

  List().Rename(u"Новое имя.mp3"_s);
  const QString renamed = Path(u"Новое имя.mp3"_s);
  EXPECT_TRUE(QFile::exists(renamed));
  EXPECT_EQ(Paths(), (QStringList{renamed, f[1]}));
  ExpectInStep();
}

TEST_F(PlaylistEditTest, ShowCurrentSelectsTheTrackOnAir) {
  AddN(3);
  List().Player().SetCurrentIndex(2);
  // -1 is no row, so it shows that the signal has not come.
  int scrolled = -1;
  QObject::connect(&List(), &Playlist::ScrollTo, [&scrolled](int row) { scrolled = row; });
  List().ShowCurrent();  // needs a selected row
  EXPECT_EQ(scrolled, -1);
  Table().SelectOnly(0);
  List().ShowCurrent();
  // The selected row need not be the one on air: row 0 is selected, yet the view scrolls to the
  // current index 2 and the selection moves there.
  EXPECT_EQ(scrolled, 2);
  EXPECT_EQ(Table().SelectedRows(), QList<int>{2});
}

}  // namespace
}  // namespace tw::test
