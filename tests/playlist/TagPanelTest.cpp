/*
 * Drives the tag panel the way an operator does: a click on a row loads the file's tags into the
 * fields, and saving, the rating buttons and re-reading then work on what that click left behind.
 * The MP3s are generated in the fixture's folder, so results are checked in the table row, in the
 * file itself and in the calls the prompt recorded. Fields are set after the click, since another
 * click would load them afresh.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "PlaylistFixture.h"
#include "platform/tags/TagReader.h"
#include "playlist/TagPanel.h"
#include "settings/GenreFile.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

class TagPanelTest : public PlaylistTest {
 protected:
  TagPanel& Panel() { return List().Tags(); }
  // Writes straight to the table, past the panel, so a row can hold ratings the buttons would not
  // give, such as "7" or "x".
  void SetRating(int row, const QString& rating) {
    PlaylistEntry e = Table().Row(row);
    e.Rating = rating;
    Table().Update(row, e);
  }
  // Adds a file, selects and clicks its row.
  QString AddAndClick(const QString& name, const Mp3Tags& tags) {
    const QString path = Mp3(name, tags);
    List().AddFile(path);
    // The added file is expected in the last row: row 0 in an empty list.
    const int row = Table().Count() - 1;
    Table().SelectOnly(row);
    List().RowClicked(row);
    return path;
  }
};

TEST_F(TagPanelTest, ClickFillsThePanelWithTheRatingHeldWithinItsRange) {
  const QString path = AddAndClick(
      u"a.mp3"_s, {u"Title"_s, u"AC/DC"_s, 3, u"Album"_s, u"1980"_s, u"Rock"_s, u"1"_s});
  SetRating(0, u"7"_s);  // as listener marks may leave it
  List().RowClicked(0);
  EXPECT_EQ(List().Selected.Get(), 0);
  EXPECT_EQ(Panel().TagPanelFile(), path);
  // With ImprovedID3 on, the artist ends at the slash: "AC/DC" gives "AC".
  EXPECT_EQ(Panel().Artist.Get(), u"AC"_s);
  EXPECT_EQ(Panel().Title.Get(), u"Title"_s);
  EXPECT_EQ(Panel().Album.Get(), u"Album"_s);
  EXPECT_EQ(Panel().Year.Get(), u"1980"_s);
  EXPECT_EQ(Panel().Genre.Get(), u"Rock"_s);
  EXPECT_EQ(Panel().File.Get(), path);
  // The row says 7, but the field stops at its upper bound of 5.
  EXPECT_EQ(Panel().Rate.Get(), 5);

  // Without the improved reader the tag reader's artist is taken whole.
  Panel().ImprovedID3.Set(false);
  // The switch shows in the fields only after another click. It is turned back on below because
  // the saved title is expected to start with "AC".
  List().RowClicked(0);
  EXPECT_EQ(Panel().Artist.Get(), u"AC/DC"_s);
  Panel().ImprovedID3.Set(true);
  List().RowClicked(0);

  // Saving writes the field's 5 into the row, and the title in its fixed form.
  Panel().Save();
  EXPECT_EQ(Table().Row(0).Rating, u"5"_s);
  EXPECT_EQ(Table().Row(0).Title, u"AC - Title"_s);

  // With updating off only the row is remembered.
  const QString other = Mp3(u"b.mp3"_s, {u"B"_s, u"BB"_s});
  List().AddFile(other);
  Panel().UpdateTagPanelOnClick.Set(false);
  List().RowClicked(1);
  EXPECT_EQ(Panel().TagPanelRow(), 1);
  EXPECT_EQ(Panel().TagPanelFile(), path);
}

TEST_F(TagPanelTest, SaveWritesTheFileAndTheRowInBothLists) {
  AddAndClick(u"a.mp3"_s, {u"Old"_s, u"Old"_s});
  const QString path = Table().Row(0).Path;
  Panel().Artist.Set(u"Исполнитель"_s);
  Panel().Title.Set(u"Название"_s);
  // A year that is no number must not keep the other fields from being saved.
  Panel().Year.Set(u"not a year"_s);
  Panel().Rate.Set(3);
  // The button beside "Файл:" points the row elsewhere; the tags go to the panel's file.
  const QString chosen = Mp3(u"chosen.mp3"_s, {u"C"_s, u"C"_s});
  prompt.nextFile = chosen;
  Panel().PickFile();
  // Picking a file leaves the row's path alone; only the save puts the chosen path there.
  EXPECT_EQ(Table().Row(0).Path, path);
  Panel().Save();
  const AudioTags tags = TagReader::Read(path);
  EXPECT_EQ(tags.artist, u"Исполнитель"_s);
  EXPECT_EQ(tags.title, u"Название"_s);
  // The chosen file keeps its own title, which shows that the tags went to the file clicked
  // before.
  EXPECT_EQ(TagReader::Read(chosen).title, u"C"_s);
  EXPECT_EQ(Table().Row(0),
            (PlaylistEntry{u"Исполнитель - Название"_s, chosen, u"3"_s, u"-"_s, u"-"_s}));
  // Replacing the row's entry must not lose the selection.
  EXPECT_EQ(Table().SelectedRows(), QList<int>{0});
  ExpectInStep();

  // Both fields empty: " - ".
  List().RowClicked(0);
  Panel().Artist.Set(QString());
  Panel().Title.Set(QString());
  Panel().Save();
  EXPECT_EQ(Table().Row(0).Title, u" - "_s);
}

TEST_F(TagPanelTest, TheFileOnAirIsRefused) {
  const QString path = AddAndClick(u"a.mp3"_s, {u"T"_s, u"A"_s});
  List().Refresh();  // the current-file label now names it
  // File and row are captured before the attempt, so the test can show that a refused save changes
  // neither.
  const QByteArray before = ReadBytes(path);
  const PlaylistEntry row = Table().Row(0);
  Panel().Title.Set(u"Changed"_s);
  Panel().Save();
  ASSERT_FALSE(prompt.calls.empty());
  EXPECT_EQ(prompt.calls.back().text, u"Файл транслируется. Изменения невозможны."_s);
  EXPECT_EQ(prompt.calls.back().kind, 1);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Table().Row(0), row);
}

TEST_F(TagPanelTest, AFileThatIsGoneFailsTheSaveAndLeavesTheRow) {
  const QString path = AddAndClick(u"a.mp3"_s, {u"T"_s, u"A"_s});
  const PlaylistEntry row = Table().Row(0);
  // Removed only after the click, so the panel still names a file that the save can no longer
  // open.
  QFile::remove(path);
  Panel().Title.Set(u"Changed"_s);
  Panel().Save();
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].what, u"FailureBox"_s);
  EXPECT_EQ(Table().Row(0), row);
}

TEST_F(TagPanelTest, AFileTheWriterDoesNotHandleStillUpdatesTheRow) {
  const QString mp3 = Mp3(u"a.mp3"_s, {u"T"_s, u"A"_s});
  // The copy has the MP3's bytes and differs only in its name, so the extension alone decides that
  // the tags are not written.
  const QString wma = Path(u"a.wma"_s);
  QFile::copy(mp3, wma);
  List().AddFile(wma);
  Table().SelectOnly(0);
  List().RowClicked(0);
  const QByteArray before = ReadBytes(wma);
  Panel().Artist.Set(u"X"_s);
  Panel().Save();
  // A type that cannot be written is no failure: no box opens, and the row still takes the new
  // artist.
  EXPECT_TRUE(prompt.calls.empty());
  EXPECT_EQ(ReadBytes(wma), before);
  EXPECT_EQ(Table().Row(0).Title, u"X - T"_s);
}

TEST_F(TagPanelTest, RatingButtonsStopAtTheBounds) {
  AddAndClick(u"a.mp3"_s, {u"T"_s, u"A"_s});
  // Each case is the rating before, up or down, and the rating after. Text that is no number
  // counts as 0, so "x" goes up to "1".
  const std::tuple<const char16_t*, bool, const char16_t*> cases[] = {
      {u"5", true, u"5"},  {u"0", false, u"0"}, {u"4", true, u"5"},
      {u"1", false, u"0"}, {u"x", true, u"1"},
  };
  for (const auto& [from, up, to] : cases) {
    SetRating(0, QString::fromUtf16(from));
    up ? Panel().RatingUp() : Panel().RatingDown();
    EXPECT_EQ(Table().Row(0).Rating, QString::fromUtf16(to))
        << QString::fromUtf16(from).toStdString();
  }
  // The field follows the buttons: the last case left the row at "1".
  EXPECT_EQ(Panel().Rate.Get(), 1);
}

TEST_F(TagPanelTest, RereadFillsDurationAndBitrateWhateverTheColumns) {
  AddAndClick(u"a.mp3"_s, {u"T"_s, u"AC/DC"_s});
  SetRating(0, u"4"_s);
  Panel().RereadTags();
  // The rating set in the row survives the re-read. The path is taken from the row itself, so it
  // is not under test here.
  EXPECT_EQ(Table().Row(0),
            (PlaylistEntry{u"AC - T"_s, Table().Row(0).Path, u"4"_s, u"0:01"_s, u"32"_s}));
  PlaylistEntry e = Table().Row(0);
  // Cleared again so that ReadDuration has to fill it by itself.
  e.Duration = u"-"_s;
  Table().Update(0, e);
  Panel().ReadDuration();
  EXPECT_EQ(Table().Row(0).Duration, u"0:01"_s);

  // A missing file: re-reading does nothing, the duration reads "0:00".
  QFile::remove(e.Path);
  Panel().RereadTags();
  EXPECT_EQ(Table().Row(0).Title, u"AC - T"_s);
  Panel().ReadDuration();
  EXPECT_EQ(Table().Row(0).Duration, u"0:00"_s);
}

TEST_F(TagPanelTest, GenreCommandWritesTheFieldAsTheOnlyLine) {
  Settings().Radio.Genre.Set(u"Рок"_s);
  List().SetStationGenre();
  EXPECT_EQ(parts->profile.GenreName.Get(), u"Рок"_s);
  // Three Cyrillic letters become three bytes, as in Windows-1251; UTF-8 would take six.
  EXPECT_EQ(ReadBytes(Path(u"genre.txt"_s)), QByteArray("\xD0\xEE\xEA\r\n"));
  Settings().Radio.Genre.Set(QString());
  List().SetStationGenre();
  // The file is replaced, not appended to, and an empty genre still leaves one line end.
  EXPECT_EQ(ReadBytes(Path(u"genre.txt"_s)), QByteArray("\r\n"));
}

}  // namespace
}  // namespace tw::test
