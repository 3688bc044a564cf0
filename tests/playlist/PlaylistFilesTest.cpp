/*
 * Covers how the playlist gets its rows from files and writes them back: single files, folders,
 * drops and path lists, playlist.txt in both directions, the check for missing files, and the
 * labels of the track on air. Audio and list files lie in the fixture's folder; the table, the
 * report and the recorded prompts show what the playlist made of them. The tests call List()
 * directly, except the last, which goes through a Station that is started, closed and destroyed.
 * Switches such as ClearOnLoad and LoadRatings must be set before the load they are meant for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>

#include "PlaylistFixture.h"
#include "platform/text/Cp1251.h"
#include "platform/text/LineFile.h"
#include "station/Station.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

class PlaylistFilesTest : public PlaylistTest {
 protected:
  // Three tagged files, one with a Cyrillic name (Windows-1251 in list files, UTF-8 on disk).
  QStringList Three() {
    return {Mp3(u"a.mp3"_s, {u"Ta"_s, u"Aa"_s}), Mp3(u"b.mp3"_s, {u"Tb"_s, u"Ab"_s}),
            Mp3(u"Песня ц.mp3"_s, {u"Tc"_s, u"Ac"_s})};
  }
  void WritePlaylist(const QStringList& lines) {
    // A failed ASSERT leaves only this helper; the calling test goes on without the list it
    // wanted.
    ASSERT_TRUE(LineFile::Write(Path(u"playlist.txt"_s), lines));
  }
};

TEST_F(PlaylistFilesTest, TitlesFollowTheTagsAndTheColumnSwitches) {
  const QString both = Mp3(u"both.mp3"_s, {u"T"_s, u"A"_s});
  const QString titleOnly = Mp3(u"title.mp3"_s, {u"T"_s, QString()});
  const QString artistOnly = Mp3(u"artist.mp3"_s, {QString(), u"A"_s});
  const QString neither = Mp3(u"Song.mp3"_s);
  // Only the part of the artist before the slash reaches the title, which becomes "AC - T".
  const QString acdc = Mp3(u"acdc.mp3"_s, {u"T"_s, u"AC/DC"_s, 3});
  for (const QString& p : {both, titleOnly, artistOnly, neither, acdc}) {
    ASSERT_TRUE(List().AddFile(p));
  }
  // The untagged Song.mp3 is added a second time with this switch off: "Song" under the first
  // setting, "N/A - N/A" under the second.
  List().Options.FileNameForMissingTags.Set(false);
  List().AddFile(neither);
  EXPECT_EQ(Titles(), (QStringList{u"A - T"_s, u"N/A - T"_s, u"A - N/A"_s, u"Song"_s, u"AC - T"_s,
                                   u"N/A - N/A"_s}));
  EXPECT_EQ(Ratings(), QStringList(6, u"0"_s));
  // Duration and bitrate hold "-" as long as reading them is not switched on.
  EXPECT_EQ(Table().Row(0).Duration, u"-"_s);
  EXPECT_EQ(Table().Row(0).Bitrate, u"-"_s);

  // Title reading off, duration and bitrate on.
  StationSettings::ContentSection& content = Settings().Content;
  content.Title.Set(false);
  content.Time.Set(true);
  content.Bitrate.Set(true);
  List().AddFile(both);
  // Six rows came before, so this is the one built under the new switches: "-" for the title
  // although the file has tags, but a real duration and bitrate.
  const PlaylistEntry& row = Table().Row(6);
  EXPECT_EQ(row, (PlaylistEntry{u"-"_s, both, u"0"_s, u"0:01"_s, u"32"_s}));
  ExpectInStep();
  EXPECT_EQ(ReportTexts().last(), u"Добавление трека \""_s + both + u"\" в таблицу"_s);
}

TEST_F(PlaylistFilesTest, AFileThatIsNotThereIsReportedAndNotAdded) {
  EXPECT_FALSE(List().AddFile(Path(u"missing.mp3"_s)));
  EXPECT_FALSE(List().AddFile(dir.path()));  // a folder is no file
  // Nor a FIFO, and looking at one must not wait for a writer.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path(u"fifo.mp3"_s)).constData(), 0600), 0);
  // Opening a FIFO for reading blocks until its other end is opened, so an AddFile that simply
  // opened the path would hang the test here instead of failing it.
  EXPECT_FALSE(List().AddFile(Path(u"fifo.mp3"_s)));
  EXPECT_EQ(Table().Count(), 0);
  // The three refusals read the same in the report, whether the path is absent, a folder or a
  // FIFO.
  EXPECT_EQ(ReportTexts(), (QStringList{u"Файл не найден \""_s + Path(u"missing.mp3"_s) + u"\""_s,
                                        u"Файл не найден \""_s + dir.path() + u"\""_s,
                                        u"Файл не найден \""_s + Path(u"fifo.mp3"_s) + u"\""_s}));
}

TEST_F(PlaylistFilesTest, SavedPlaylistLoadsBackWithOrWithoutRatings) {
  const QStringList files = Three();
  for (const QString& f : files) {
    List().AddFile(f);
  }
  // The lambda changes a copy of row 0 and is called on the spot, so Update gets a finished entry
  // with only the rating replaced.
  List().Table().Update(0, [&] {
    PlaylistEntry e = Table().Row(0);
    e.Rating = u"3"_s;
    return e;
  }());
  List().SaveDefaultPlaylist();
  // Each row is saved as path, "|", rating and CR LF, with the rating written even when it is 0.
  EXPECT_EQ(ReadBytes(Path(u"playlist.txt"_s)),
            Cp1251::Encode(
                QString(files[0] + u"|3\r\n"_s + files[1] + u"|0\r\n"_s + files[2] + u"|0\r\n"_s)));

  // The three rows are still in the table; without this the load would append to them and give
  // six.
  Settings().Content.ClearOnLoad.Set(true);
  List().LoadDefaultPlaylist();
  EXPECT_EQ(Paths(), files);
  // LoadRatings is still off, so "|3" is cut from the path but its value is not taken over.
  EXPECT_EQ(Ratings(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));

  List().Options.LoadRatings.Set(true);
  List().LoadDefaultPlaylist();
  EXPECT_EQ(Paths(), files);
  EXPECT_EQ(Ratings(), (QStringList{u"3"_s, u"0"_s, u"0"_s}));
  EXPECT_EQ(ReportTexts().last(), u"Загрузка трансляции в таблицу"_s);
  EXPECT_TRUE(List().OperationRunning.Get());
  ExpectInStep();
}

TEST_F(PlaylistFilesTest, LoadingReadsEachLineByTheListRule) {
  const QString a = Mp3(u"a.mp3"_s, {u"T"_s, u"A"_s});
  List().Options.LoadRatings.Set(true);
  // A listener's vote of ten is saved as "|10": it must come back as a rating, not a path.
  WritePlaylist({a + u"|3"_s, a + u"|10"_s, a, QString(), a + u"|x"_s});
  List().LoadDefaultPlaylist();
  // Five lines give four rows. "|3" and "|10" become ratings, the bare path gets 0, the empty line
  // gives no row, and "|x" is no number, so it stays part of the path.
  EXPECT_EQ(Paths(), (QStringList{a, a, a, a + u"|x"_s}));
  EXPECT_EQ(Ratings(), (QStringList{u"3"_s, u"10"_s, u"0"_s, u"0"_s}));
  const QStringList report = ReportTexts();
  // The path ending in "|x" has no file, so it is reported though its row is kept; the empty line
  // is reported with an empty name.
  EXPECT_TRUE(report.contains(u"Файл не найден \""_s + a + u"|x\""_s));
  EXPECT_TRUE(report.contains(u"Файл не найден \"\""_s));
}

// A list whose files are not there (a drive not mounted): every entry is kept, shown as
// missing, and saved again as it was, so the list is whole when the drive comes back.
TEST_F(PlaylistFilesTest, EntriesOfMissingFilesAreKeptShownAndSavedAgain) {
  const QString a = Mp3(u"a.mp3"_s);
  const QString gone = Path(u"gone.mp3"_s);
  List().Options.LoadRatings.Set(true);
  // One missing file stands here twice, once with a negative rating. A load that merged equal
  // paths or accepted only digits after the bar would not give these rows back.
  const QStringList lines = {gone + u"|5"_s, a + u"|0"_s, gone + u"|-2"_s};
  WritePlaylist(lines);
  List().LoadDefaultPlaylist();
  EXPECT_EQ(Paths(), (QStringList{gone, a, gone}));
  EXPECT_EQ(Ratings(), (QStringList{u"5"_s, u"0"_s, u"-2"_s}));
  // Reported per entry, not per file, hence two lines for the one path.
  EXPECT_EQ(ReportTexts().count(u"Файл не найден \""_s + gone + u"\""_s), 2);
  const QModelIndex first = Table().index(0, PlaylistTable::kTitle);
  // The title cell's icon role tells the two kinds of row apart: kMissing for the absent file,
  // kNormal for the one that is there.
  EXPECT_EQ(Table().data(first, PlaylistTable::kIconRole).toInt(),
            int(PlaylistEntry::Icon::kMissing));
  EXPECT_EQ(Table().data(Table().index(1, PlaylistTable::kTitle), PlaylistTable::kIconRole).toInt(),
            int(PlaylistEntry::Icon::kNormal));
  ExpectInStep();

  List().SaveDefaultPlaylist();
  // The same three lines in the same order, with 5 and -2 intact: had the load dropped the missing
  // entries, this save would have erased them from the list.
  EXPECT_EQ(LineFile::Read(Path(u"playlist.txt"_s)), lines);
}

TEST_F(PlaylistFilesTest, ClearOnLoadDecidesWhetherLoadingAppends) {
  const QStringList files = Three();
  List().AddFile(files[2]);
  WritePlaylist({files[0], files[1]});
  List().LoadDefaultPlaylist();
  // ClearOnLoad has not been set yet, so the loaded rows go behind the one already there.
  EXPECT_EQ(Paths(), (QStringList{files[2], files[0], files[1]}));
  Settings().Content.ClearOnLoad.Set(true);
  List().LoadDefaultPlaylist();
  // Now the three old rows go first, and only the two from the file remain.
  EXPECT_EQ(Paths(), (QStringList{files[0], files[1]}));
  ExpectInStep();
}

TEST_F(PlaylistFilesTest, MissingOrEmptyPlaylistWarnsAndChangesNothing) {
  const QString a = Mp3(u"a.mp3"_s);
  List().AddFile(a);
  // Nothing has written playlist.txt yet, so this load ends in a warning and leaves the row in
  // place.
  List().LoadDefaultPlaylist();
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].text, u"Playlist еще не был создан!"_s);
  EXPECT_EQ(prompt.calls[0].kind, 2);

  // Saving an empty playlist writes an empty file, which then loads as "empty".
  Table().Clear();
  List().SaveDefaultPlaylist();
  EXPECT_TRUE(QFile::exists(Path(u"playlist.txt"_s)));
  EXPECT_TRUE(ReadBytes(Path(u"playlist.txt"_s)).isEmpty());
  // Switched on to make the last check strict: row a survives only if the table is not cleared
  // before the file has turned out to hold lines.
  Settings().Content.ClearOnLoad.Set(true);
  List().AddFile(a);
  List().LoadDefaultPlaylist();
  ASSERT_EQ(prompt.calls.size(), 2u);
  EXPECT_EQ(prompt.calls[1].text, u"Файл playlist.txt пуст"_s);
  EXPECT_EQ(prompt.calls[1].kind, 2);
  EXPECT_EQ(Paths(), QStringList{a});
}

TEST_F(PlaylistFilesTest, PathListLoadDropsRatingsAndStopsOnCancel) {
  const QStringList files = Three();
  ASSERT_TRUE(LineFile::Write(Path(u"list.txt"_s), {files[0] + u"|4"_s, files[1], files[2]}));
  List().Options.LoadRatings.Set(true);
  // This path answers the file question of both loads and, at the end, that of SavePathsOnly,
  // which overwrites the list.
  prompt.nextFile = Path(u"list.txt"_s);
  List().LoadPathList();
  EXPECT_EQ(Paths(), files);
  // LoadRatings is on and the first line says "|4", yet each row gets 0: a path list gives paths
  // and nothing else.
  EXPECT_EQ(Ratings(), QStringList(3, u"0"_s));

  // A cancel that arrives while the first line's events run stops the load after that line.
  Table().Clear();
  QTimer::singleShot(0, &List(), [this] { List().Cancel(); });
  List().LoadPathList();
  EXPECT_EQ(Paths(), QStringList{files[0]});
  EXPECT_EQ(ReportTexts().last(), u"Загрузка трансляции в таблицу"_s);

  List().SavePathsOnly();
  // One row is left after the cancelled load, and it is written without "|0", unlike in
  // playlist.txt.
  EXPECT_EQ(ReadBytes(Path(u"list.txt"_s)), Cp1251::Encode(QString(files[0] + u"\r\n"_s)));
}

TEST_F(PlaylistFilesTest, AddFolderTakesEveryMp3OfTheTreeOnce) {
  QDir().mkpath(Path(u"tree/sub/deeper"_s));
  const QString a = Mp3(u"tree/a.mp3"_s);
  const QString b = Mp3(u"tree/B.MP3"_s);
  const QString c = Mp3(u"tree/sub/c.mp3"_s);
  const QString d = Mp3(u"tree/sub/deeper/d.Mp3"_s);
  // Real mp3 data under other names: the ending of the name decides, in any mix of case, so
  // neither of these two copies may be added.
  QFile::copy(a, Path(u"tree/a.wav"_s));
  QFile::copy(a, Path(u"tree/sub/a.mp3.txt"_s));
  List().AddFolder(Path(u"tree"_s));
  QStringList paths = Paths();
  EXPECT_EQ(paths.size(), 4);
  // Depth-first: the sub-folder's files come together, deeper ones right after c.
  const qsizetype ci = paths.indexOf(c);
  ASSERT_GE(ci, 0);
  EXPECT_EQ(paths.indexOf(d), ci + 1);
  paths.sort();
  QStringList expected{a, b, c, d};
  expected.sort();
  EXPECT_EQ(paths, expected);
}

TEST_F(PlaylistFilesTest, OnlyTheFirstDroppedFileCountsAndOnlyWhenMp3) {
  const QStringList files = Three();
  List().DropFiles(files);
  // All three dropped files would do, but only the first one counts.
  EXPECT_EQ(Paths(), QStringList{files[0]});
  const QString upper = Path(u"X.MP3"_s);
  QFile::copy(files[1], upper);
  QFile::copy(files[1], Path(u"x.wav"_s));
  // The first file is no mp3, so nothing is added, although the one behind it would do; upper
  // comes in with the next drop and so appears once.
  List().DropFiles({Path(u"x.wav"_s), upper});
  List().DropFiles({upper});
  EXPECT_EQ(Paths(), (QStringList{files[0], upper}));
}

TEST_F(PlaylistFilesTest, CheckRemovesAdjacentMissingFilesEachReported) {
  const QStringList files = Three();
  const QString d = Mp3(u"d.mp3"_s);
  for (const QString& f : {files[0], files[1], files[2], d}) {
    List().AddFile(f);
  }
  // The two missing files are neighbours, in rows 1 and 2. When row 1 goes, the second moves into
  // its place, and a check that then stepped on to row 2 would pass it over.
  QFile::remove(files[1]);
  QFile::remove(files[2]);
  Report().Clear();
  List().CheckFiles();
  EXPECT_EQ(Paths(), (QStringList{files[0], d}));
  EXPECT_EQ(ReportTexts(),
            (QStringList{u"Запуск проверки."_s, u"Файл \""_s + files[1] + u"\" не найден."_s,
                         u"Файл \""_s + files[2] + u"\" не найден."_s, u"Проверка завершена."_s}));
  ExpectInStep();

  Table().Clear();
  List().CheckFiles();
  // A count of one also shows that the check above, which removed two rows, asked nothing.
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].what, u"Message"_s);
  EXPECT_EQ(prompt.calls[0].text, u"Плейлист пуст!"_s);
}

TEST_F(PlaylistFilesTest, ReportSelectionRemovesOnlyTheFirstRowOfThatPath) {
  const QStringList files = Three();
  // The first path stands in rows 0 and 2, so the removal has two candidates.
  for (const QString& f : {files[0], files[1], files[0]}) {
    List().AddFile(f);
  }
  List().RemoveReportedFile(files[0].toUpper());  // exact match only
  // An empty path matches no row.
  List().RemoveReportedFile(QString());
  EXPECT_EQ(Table().Count(), 3);
  List().RemoveReportedFile(files[0]);
  // Row 0 is gone; its double from row 2 is still there, now as row 1.
  EXPECT_EQ(Paths(), (QStringList{files[1], files[0]}));
  EXPECT_EQ(ReportTexts().last(), u"Удаление трека из трансляции"_s);
}

TEST_F(PlaylistFilesTest, DelFileOfAPositionThatIsNotThereIsReportedAlways) {
  List().AddFile(Mp3(u"a.mp3"_s));
  // Silences the line about a removed track. The failure lines below must not depend on it.
  Report().Switch(ReportCategory::TrackRemoved).Set(false);
  // With a single row, 1 is just past the end and -1 just before the start.
  List().DelFile(1);
  List().DelFile(-1);
  EXPECT_EQ(Table().Count(), 1);
  // The first line is the one AddFile wrote.
  EXPECT_EQ(ReportTexts().mid(1),
            (QStringList{u"Не удалось удалить файл"_s, u"Не удалось удалить файл"_s}));
  List().DelFile(0);
  EXPECT_EQ(Table().Count(), 0);
}

TEST_F(PlaylistFilesTest, RefreshShowsTheTrackOnAirAndTheNextOne) {
  const QStringList files = Three();
  for (const QString& f : files) {
    List().AddFile(f);
  }
  List().Player().SetCurrentIndex(1);
  List().Refresh();
  EXPECT_EQ(List().CurrentFileLabel.Get(), files[1]);
  EXPECT_EQ(List().NowPlayingLabel.Get(), u"Ab - Tb"_s);
  EXPECT_EQ(List().NextTrackLabel.Get(), u"Ac - Tc"_s);
  // Equal to the number of rows.
  EXPECT_EQ(List().PositionMaximum.Get(), 3);

  // On the last row the next label wraps to the first row, the picture's hint does not.
  List().Player().SetCurrentIndex(2);
  List().Refresh();
  EXPECT_EQ(List().NextTrackLabel.Get(), u"Aa - Ta"_s);
  EXPECT_TRUE(List().PictureHint.Get().startsWith(u"<b>Ac - Tc</b><br>"_s));
  EXPECT_TRUE(List().PictureHint.Get().endsWith(u"<br>Next: -"_s));

  // Both tags empty: the file's name.
  List().AddFile(Mp3(u"Bare.mp3"_s));
  List().Player().SetCurrentIndex(3);
  List().Refresh();
  // Taken without the folder and without the ending ".mp3".
  EXPECT_EQ(List().NowPlayingLabel.Get(), u"Bare"_s);
}

// Any name can occur on Linux: one outside Windows-1251 survives a save and the next load.
TEST_F(PlaylistFilesTest, ANameOutsideWindows1251SurvivesASaveAndALoad) {
  // One name fits Windows-1251 and the other does not, so whatever encoding the saved file has
  // must carry both.
  const QStringList files = {Mp3(u"日本の歌.mp3"_s), Mp3(u"Песня.mp3"_s)};
  for (const QString& f : files) {
    ASSERT_TRUE(List().AddFile(f));
  }
  EXPECT_EQ(Titles().first(), u"日本の歌"_s);
  List().SaveDefaultPlaylist();
  Table().Clear();
  List().LoadDefaultPlaylist();
  EXPECT_EQ(Paths(), files);
  // An entry with a damaged name would be kept as a missing file, which this line in the report
  // would give away.
  EXPECT_FALSE(ReportTexts().join(u'\n').contains(u"Файл не найден"_s));
}

// The one test here of the station's own start-up and exit steps: it builds a station.
TEST_F(PlaylistFilesTest, StartUpLoadsAndExitSavesThroughTheStation) {
  const QStringList files = Three();
  // The ratings 2 and 5 are there to be ignored: LoadRatings is not switched on, so the rows must
  // show 0.
  WritePlaylist({files[0] + u"|2"_s, files[1], files[2] + u"|5"_s});
  StationOptions options;
  // The station works in the test's own folder, where it finds this playlist.txt and the
  // options.ini written below.
  options.folder = dir.path();
  options.keyFolder = dir.path() + u"/keys"_s;
  options.headless = true;
  std::unique_ptr<Station> station;
  {
    // Must be on disk before the station is built and started. One switch loads the list at
    // start-up; the other starts playing, which loads it once more.
    ASSERT_TRUE(LineFile::Write(Path(u"options.ini"_s),
                                {u"[General]"_s, u"LoadPLOnStart=1"_s, u"ARPlayOnStart=1"_s}));
    station = std::make_unique<Station>(options, prompt);
    station->Start();
    // The start-up load and the automatic start's load both ran, the table holds all twice.
    QStringList paths, ratings;
    for (const PlaylistEntry& e : station->Playlist().Table().Rows()) {
      paths << e.Path;
      ratings << e.Rating;
    }
    // The second load appends to the first, as ClearOnLoad is not among the options: three files,
    // six rows.
    EXPECT_EQ(paths, files + files);
    EXPECT_EQ(ratings, QStringList(6, u"0"_s));
    // Makes the table differ from the file, so the five lines expected below can only come from a
    // save at exit.
    station->Playlist().Table().RemoveAt(0);
    station->Close();
    station->Destroy();
  }
  // Row 0 was removed, so the first copy begins with files[1]. Each line has gained "|0", also
  // where the old file said 2 or 5.
  EXPECT_EQ(LineFile::Read(Path(u"playlist.txt"_s)).value(),
            (QStringList{files[1] + u"|0"_s, files[2] + u"|0"_s, files[0] + u"|0"_s,
                         files[1] + u"|0"_s, files[2] + u"|0"_s}));
  // An empty playlist at exit leaves the file as it was.
  const QByteArray before = ReadBytes(Path(u"playlist.txt"_s));
  // The new station is built before the assignment drops the old one, which by then has been
  // closed and destroyed. Start() is not called this time, so no list is loaded and the table is
  // empty at Close().
  station = std::make_unique<Station>(options, prompt);
  station->Close();
  station->Destroy();
  EXPECT_EQ(ReadBytes(Path(u"playlist.txt"_s)), before);
}

}  // namespace
}  // namespace tw::test
