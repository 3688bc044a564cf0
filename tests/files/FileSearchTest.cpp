/*
 * Checks the file search from its small parts up to whole runs: the name pattern, the title text,
 * the reading of a stored root folder, then searches over real folders. The fixture gives each
 * test a fresh temporary tree, settings, playlist and a prompt that records messages; a test
 * creates files, sets switches, runs a search to its end signal and reads the result table and the
 * observed texts. A second fixture points the same machinery at one large generated tree shared by
 * its tests, for counts, row order and stopping midway.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "files/FileSearch.h"
#include "files/WildcardPattern.h"
#include "platform/tags/TagReader.h"
#include "playlist/Playlist.h"
#include "support/PlaylistParts.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// An ID3v2.3 tag with the given text frames (ISO-8859-1 text), and no audio after it.
QByteArray Id3v2Tag(const QList<std::pair<QByteArray, QByteArray>>& frames) {
  QByteArray body;
  for (const auto& [id, text] : frames) {
    // The leading zero byte names the text encoding, ISO-8859-1, and counts towards the frame
    // size: "Artist" makes a payload of 7 bytes.
    const QByteArray payload = QByteArray(1, '\0') + text;
    const auto size = static_cast<quint32>(payload.size());
    // Version 2.3 frame sizes are plain big-endian 32-bit numbers, unlike the tag size in the
    // header below, and leave out the frame's own 10-byte header.
    body += id;
    body += static_cast<char>(size >> 24);
    body += static_cast<char>(size >> 16);
    body += static_cast<char>(size >> 8);
    body += static_cast<char>(size);
    body += QByteArray(2, '\0');
    body += payload;
  }
  body += QByteArray(16, '\0');  // padding
  // The tag size covers frames and padding but not the 10-byte tag header. It is stored with 7
  // bits in each byte, the top bit clear: 200 would become 0, 0, 1, 72.
  const auto size = static_cast<quint32>(body.size());
  // The length is given because the literal holds zero bytes; without it the array would end at
  // the first one and lose the revision and flags.
  QByteArray header("ID3\x03\x00\x00", 6);
  header += static_cast<char>((size >> 21) & 0x7f);
  header += static_cast<char>((size >> 14) & 0x7f);
  header += static_cast<char>((size >> 7) & 0x7f);
  header += static_cast<char>(size & 0x7f);
  return header + body;
}

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The finder is built on the settings and playlist inside parts, so parts must come first here
    // and go last in TearDown.
    parts = std::make_unique<PlaylistParts>(dir.path(), prompt);
    finder = std::make_unique<FileSearch>(parts->settings.Search, parts->playlist, prompt);
    QDir(dir.path()).mkpath(u"tree"_s);
    // Tags stay unread unless a test asks for them, so most tests can use empty files and see no
    // effect of titles.
    Search().DontReadID3.Set(true);
    Search().Path.Set(Tree());
  }

  void TearDown() override {
    finder.reset();
    parts.reset();
  }

  StationSettings::SearchSection& Search() { return parts->settings.Search; }
  FileSearch& Finder() { return *finder; }
  QString Tree() const { return dir.path() + u"/tree"_s; }

  // An empty file under the tree, its folders made as needed.
  QString Touch(const QString& relative, const QByteArray& bytes = {}) {
    const QString path = Tree() + u'/' + relative;
    // Everything before the last slash is the folder: for "sub/b.mp3" that is "sub" under the
    // tree. A bare file name yields the tree itself.
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    WriteBytes(path, bytes);
    return path;
  }

  // Runs a search to its end.
  void RunSearch(const QString& pattern) {
    Search().SearchText.Set(pattern);
    int ended = 0;
    // Connected before Start, so that an end signalled early is counted too.
    const QMetaObject::Connection counting =
        QObject::connect(&Finder(), &FileSearch::SearchEnded, [&ended] { ++ended; });
    Finder().Start();
    const bool done = WaitUntil([&] { return ended > 0; }, 60000);
    // The lambda refers to a local counter, so the connection has to go before this function
    // returns, also when the assertion below fails. That assertion leaves only this helper; the
    // calling test runs on.
    QObject::disconnect(counting);
    ASSERT_TRUE(done);
  }

  QStringList FoundPaths() {
    QStringList paths;
    for (int i = 0; i < Finder().Table().Count(); ++i) {
      // Cuts the tree's path and the slash after it, so this suits only searches rooted at Tree().
      // Repeated rows are kept.
      paths.append(Finder().Table().Row(i).path.mid(Tree().size() + 1));
    }
    // Sorted, so that expectations do not depend on the order in which the folders were walked.
    paths.sort();
    return paths;
  }

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<PlaylistParts> parts;
  std::unique_ptr<FileSearch> finder;
};

TEST(WildcardPatternTest, MatchesNamesWithoutCase) {
  // A semicolon is an ordinary character, not a separator: "*.mp3;*.wav" matches the single name
  // "a.mp3;b.wav" but neither "a.mp3" nor "a.wav". A star may stand for nothing, while an empty
  // pattern does not match "x".
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  } cases[] = {
      {u"*.MP3", u"song.mp3", true},
      {u"*.mp3", u"Song.Mp3", true},
      {u"*.mp3", u"song.mp3.bak", false},
      {u"*.mp3", u"song_mp3", false},
      {u"*.mp3;*.wav", u"a.wav", false},
      {u"*.mp3;*.wav", u"a.mp3", false},
      {u"*.mp3;*.wav", u"a.mp3;b.wav", true},
      {u"?.mp3", u"a.mp3", true},
      {u"?.mp3", u"ab.mp3", false},
      {u"*песня*", u"01 ПЕСНЯ ночь.mp3", true},
      {u"a*b*c", u"aXXbYYc", true},
      {u"a*b*c", u"aXXbYY", false},
      {u"*", u"", true},
      {u"", u"x", false},
      {u"**a", u"bba", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardPattern(QString::fromUtf16(c.pattern)).Matches(QString::fromUtf16(c.name)),
              c.matches)
        << QString::fromUtf16(c.pattern).toStdString() << " "
        << QString::fromUtf16(c.name).toStdString();
  }
}

TEST(FileSearchTitleTest, ArtistAndTitleOrTheMissingArtistForm) {
  const struct {
    bool found;
    const char16_t* artist;
    const char16_t* title;
    const char16_t* shown;
  } cases[] = {
      {true, u"Artist", u"Song", u"Artist - Song"},
      {true, u"", u"Song", u"N/A - Song"},
      {true, u"", u"", u"N/A - "},
      {false, u"", u"", u"N/A - "},
  };
  for (const auto& c : cases) {
    Id3v2Frames frames;
    frames.found = c.found;
    frames.leadArtist = QString::fromUtf16(c.artist);
    frames.title = QString::fromUtf16(c.title);
    EXPECT_EQ(FileSearch::TitleOf(frames), QString::fromUtf16(c.shown));
  }
}

TEST(FileSearchRootTest, AWindowsRootThatIsNoFolderReadsAsHome) {
  QTemporaryDir here;
  const struct {
    QString stored;
    QString read;
  } cases[] = {
      {u"C:\\"_s, QDir::homePath()},
      {u"D:\\Music\\mp3"_s, QDir::homePath()},
      {u"c:"_s, QDir::homePath()},
      {here.path(), here.path()},
      {u"/no/such/folder"_s, u"/no/such/folder"_s},  // shown as stored; the search says so
  };
  // Drive-letter paths turn into the home folder, with or without a backslash; a missing path in
  // Unix form comes back unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(FileSearch::RootFolderFromSetting(c.stored), c.read) << c.stored.toStdString();
  }
}

TEST_F(FileSearchTest, PatternIsOneCaseInsensitiveNamePattern) {
  Touch(u"song.mp3"_s);
  Touch(u"b.wav"_s);
  Touch(u"x.mp3;y.wav"_s);
  Touch(u"mp3/readme.txt"_s);

  RunSearch(u"*.MP3"_s);
  EXPECT_EQ(FoundPaths(), QStringList{u"song.mp3"_s});
  RunSearch(u"*.mp3;*.wav"_s);
  EXPECT_EQ(FoundPaths(), QStringList{u"x.mp3;y.wav"_s});
  // Each new pattern joins the list once (compared without case), at its end.
  RunSearch(u"*.mp3"_s);
  // Three searches leave two entries, since "*.MP3" and "*.mp3" count as one. The extra
  // parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Finder().Patterns.Get(), (QStringList{u"*.mp3"_s, u"*.mp3;*.wav"_s}));
}

TEST_F(FileSearchTest, StepsShowTheirTextsAndTheSummary) {
  Touch(u"a.mp3"_s);
  Touch(u"sub/b.mp3"_s);
  QStringList statuses;
  // Observed before the search starts, so that the opening text is caught as well as the last one.
  Finder().Status.Observe([&](const QString& s) { statuses.append(s); });
  QStringList captions;
  Finder().TabCaption.Observe([&](const QString& s) { captions.append(s); });

  RunSearch(u"*.mp3"_s);
  // Guards the indexing below: at least an opening text, one folder and the summary.
  ASSERT_GE(statuses.size(), 3);
  EXPECT_EQ(statuses.first(), u"Поиск в файлах..."_s);
  // Only the beginning is compared, so it does not matter which folder is reported first.
  EXPECT_TRUE(statuses[1].startsWith(u"Поиск в "_s + Tree())) << statuses[1].toStdString();
  EXPECT_EQ(statuses.last(), u"(2 файлов найдено)"_s);
  EXPECT_EQ(captions.first(), u"Поиск файлов (Поиск...)"_s);
  EXPECT_EQ(captions.last(), u"Поиск файлов (Найдено: 2)"_s);
  EXPECT_EQ(Finder().Count.Get(), 2);
  EXPECT_FALSE(Finder().Searching.Get());

  // Nothing found: the summary with 0.
  RunSearch(u"*.none"_s);
  EXPECT_EQ(Finder().Status.Get(), u"(0 файлов найдено)"_s);
  EXPECT_EQ(Finder().TabCaption.Get(), u"Поиск файлов (Найдено: 0)"_s);

  Finder().Clear();
  EXPECT_EQ(Finder().TabCaption.Get(), u"Поиск файлов"_s);
  EXPECT_EQ(Finder().Status.Get(), QString());
}

TEST_F(FileSearchTest, SubFoldersOnlyWithTheSwitch) {
  Touch(u"top.mp3"_s);
  Touch(u"sub/deep.mp3"_s);
  Search().Recursive.Set(false);
  RunSearch(u"*.mp3"_s);
  EXPECT_EQ(FoundPaths(), QStringList{u"top.mp3"_s});
  Search().Recursive.Set(true);
  RunSearch(u"*.mp3"_s);
  EXPECT_EQ(FoundPaths(), (QStringList{u"sub/deep.mp3"_s, u"top.mp3"_s}));
}

TEST_F(FileSearchTest, CopiesSkippedWithinOneSearchNotAcrossTwo) {
  // Paths are compared without case: these two are copies of one another.
  Touch(u"Song.mp3"_s);
  // Needs a file system that tells case apart; otherwise both names are one file and the count of
  // 2 below cannot be reached.
  Touch(u"song.mp3"_s);
  RunSearch(u"*.mp3"_s);
  EXPECT_EQ(Finder().Table().Count(), 1);

  Search().NoDupes.Set(false);
  RunSearch(u"*.mp3"_s);
  // The list was cleared before this search, otherwise the row of the first one would make it 3.
  EXPECT_EQ(Finder().Table().Count(), 2);

  // A second search without "clear" appends; the file found by both appears twice.
  Search().NoDupes.Set(true);
  Search().ClearList.Set(false);
  RunSearch(u"*.mp3"_s);
  // Two rows kept from before plus one new: skipping copies looks only at the current search, not
  // at rows already listed.
  EXPECT_EQ(Finder().Table().Count(), 3);
  EXPECT_EQ(Finder().Count.Get(), 3);
  EXPECT_EQ(Finder().TabCaption.Get(), u"Поиск файлов (Найдено: 3)"_s);
  // The finder's own path list, unlike the table, holds the three rows as one path, since they
  // differ at most in case.
  EXPECT_EQ(Finder().FoundPaths().size(), 1);
}

TEST_F(FileSearchTest, LinksToFoldersAreNotFollowedAndUnreadableFoldersSkipped) {
  Touch(u"a/one.mp3"_s);
  Touch(u"locked/hidden.mp3"_s);
  Touch(u"b/two.mp3"_s);
  // This link points back at the root, so following it would walk the same tree again. The next
  // one points at a file, and such a link is listed under its own name.
  ASSERT_TRUE(QFile::link(Tree(), Tree() + u"/a/loop"_s));
  ASSERT_TRUE(QFile::link(Tree() + u"/b/two.mp3"_s, Tree() + u"/a/link.mp3"_s));
  const QByteArray locked = QFile::encodeName(Tree() + u"/locked"_s);
  // Mode 0 keeps an ordinary user from listing the folder. It is undone right after the search,
  // before the results are compared, so that the temporary tree can be removed.
  ASSERT_EQ(::chmod(locked.constData(), 0), 0);
  RunSearch(u"*.mp3"_s);
  ::chmod(locked.constData(), 0755);
  QStringList expected{u"a/link.mp3"_s, u"a/one.mp3"_s, u"b/two.mp3"_s};
  if (::geteuid() == 0) {
    expected.append(u"locked/hidden.mp3"_s);  // root reads every folder
    expected.sort();
  }
  EXPECT_EQ(FoundPaths(), expected);
}

TEST_F(FileSearchTest, MissingRootIsAMessageAndTheFieldGetsTheFocus) {
  Search().Path.Set(Tree() + u"/none"_s);
  int focus = 0;
  QObject::connect(&Finder(), &FileSearch::FocusRootField, [&focus] { ++focus; });
  // Started directly, not through RunSearch: the message, the focus request and the idle state are
  // all expected by the time Start returns.
  Finder().Start();
  ASSERT_EQ(prompt.calls.size(), 1U);
  EXPECT_EQ(prompt.calls[0].what, u"Message"_s);
  EXPECT_EQ(prompt.calls[0].text, u"Каталог указан неверно, либо он пуст!"_s);
  EXPECT_EQ(focus, 1);
  EXPECT_FALSE(Finder().Searching.Get());
  EXPECT_EQ(Finder().TabCaption.Get(), u"Поиск файлов"_s);
}

TEST_F(FileSearchTest, TitleColumnFromTheTagUnlessSwitchedOff) {
  Touch(u"1 both.mp3"_s, Id3v2Tag({{"TPE1", "Artist"}, {"TIT2", "Song"}}));
  Touch(u"2 title.mp3"_s, Id3v2Tag({{"TIT2", "Alone"}}));
  Touch(u"3 none.mp3"_s, QByteArray(64, 'x'));
  Search().DontReadID3.Set(false);
  RunSearch(u"*.mp3"_s);
  QMap<QString, QString> titles;
  for (int i = 0; i < Finder().Table().Count(); ++i) {
    // Keyed by file name, so the titles can be checked whatever the row order.
    titles[Finder().Table().Row(i).path.section(u'/', -1)] = Finder().Table().Row(i).title;
  }
  EXPECT_EQ(titles.value(u"1 both.mp3"_s), u"Artist - Song"_s);
  EXPECT_EQ(titles.value(u"2 title.mp3"_s), u"N/A - Alone"_s);
  EXPECT_EQ(titles.value(u"3 none.mp3"_s), u"N/A - "_s);

  Search().DontReadID3.Set(true);
  RunSearch(u"1*.mp3"_s);
  ASSERT_EQ(Finder().Table().Count(), 1);
  // With tags switched off the title is a bare "N/A", without the dash, even though this file has
  // both frames.
  EXPECT_EQ(Finder().Table().Row(0).title, u"N/A"_s);
}

TEST_F(FileSearchTest, RowCommandsAddInListOrderAndRemoveTheFirst) {
  Touch(u"a.mp3"_s);
  Touch(u"b.mp3"_s);
  Touch(u"c.mp3"_s);
  RunSearch(u"*.mp3"_s);
  ASSERT_EQ(Finder().Table().Count(), 3);
  // The rows as the search listed them are the reference for what follows, so no particular walk
  // order is assumed.
  QStringList listed;
  for (int i = 0; i < 3; ++i) {
    listed.append(Finder().Table().Row(i).path);
  }
  // Rows given as 2, 0, 1 still arrive in the playlist as 0, 1, 2.
  Finder().AddToPlaylist({2, 0, 1});
  const PlaylistTable& playlist = parts->playlist.Table();
  ASSERT_EQ(playlist.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(playlist.Row(i).Path, listed[i]);
  }
  // Of several selected rows the topmost counts, not the first in the argument: 2 and 1 give row
  // 1. RemoveFromList likewise takes out row 1 alone, leaving the old rows 0 and 2.
  EXPECT_EQ(Finder().PathOf({2, 1}), listed[1]);
  Finder().RemoveFromList({2, 1});
  ASSERT_EQ(Finder().Table().Count(), 2);
  EXPECT_EQ(Finder().Table().Row(0).path, listed[0]);
  EXPECT_EQ(Finder().Table().Row(1).path, listed[2]);
  // Nothing selected: nothing happens.
  Finder().AddToPlaylist({});
  Finder().RemoveFromList({});
  EXPECT_EQ(playlist.Count(), 3);
  EXPECT_EQ(Finder().Table().Count(), 2);
}

// The large tree of make_tree.py (beside this file): 100,000 files, 10,000 of them "*.mp3"
// without case.
class FileSearchTreeTest : public FileSearchTest {
 protected:
  // Runs once for the whole suite, as the tree is costly to make; the tests only read it. A script
  // that fails, or outlasts two minutes, leaves made false, and each test is then skipped.
  static void SetUpTestSuite() {
    bigTree = std::make_unique<QTemporaryDir>();
    const QString script = QStringLiteral(TW_SOURCE_DIR) + u"/tests/files/make_tree.py"_s;
    QProcess make;
    make.start(u"python3"_s, {script, bigTree->path()});
    made = make.waitForFinished(120000) && make.exitCode() == 0;
  }
  static void TearDownTestSuite() { bigTree.reset(); }

  void SetUp() override {
    FileSearchTest::SetUp();
    if (!made) {
      GTEST_SKIP() << "make_tree.py did not run";
    }
    // Replaces the root set by the base fixture, which therefore has to be set up first.
    Search().Path.Set(bigTree->path());
  }

  static inline std::unique_ptr<QTemporaryDir> bigTree;
  static inline bool made = false;
};

TEST_F(FileSearchTreeTest, FindsEveryMatchOfTheGeneratedTree) {
  RunSearch(u"*.mp3"_s);
  EXPECT_EQ(Finder().Table().Count(), 10000);
  EXPECT_EQ(Finder().Status.Get(), u"(10000 файлов найдено)"_s);
  // The root holds folders only.
  Search().Recursive.Set(false);
  RunSearch(u"*.mp3"_s);
  EXPECT_EQ(Finder().Table().Count(), 0);
}

TEST_F(FileSearchTreeTest, TagReadsKeepTheOrderOfTheWalk) {
  RunSearch(u"*.mp3"_s);
  QStringList walked;
  for (int i = 0; i < Finder().Table().Count(); ++i) {
    walked.append(Finder().Table().Row(i).path);
  }
  Search().DontReadID3.Set(false);
  RunSearch(u"*.mp3"_s);
  // Equal lengths are required before comparing row by row, as walked is indexed by the table's
  // rows.
  ASSERT_EQ(Finder().Table().Count(), walked.size());
  for (int i = 0; i < Finder().Table().Count(); ++i) {
    ASSERT_EQ(Finder().Table().Row(i).path, walked[i]) << i;
    ASSERT_EQ(Finder().Table().Row(i).title, u"N/A - "_s) << i;  // empty files, no tags
  }
}

TEST_F(FileSearchTreeTest, StopEndsTheSearchMidwayWithTheSummary) {
  // RunSearch would wait for the end, so the search is started by hand to leave room for Stop.
  Search().SearchText.Set(u"*.mp3"_s);
  Search().DontReadID3.Set(false);  // a slower walk: the stop surely comes before its end
  int ended = 0;
  QObject::connect(&Finder(), &FileSearch::SearchEnded, [&ended] { ++ended; });
  Finder().Start();
  ASSERT_TRUE(WaitUntil([&] { return Finder().Table().Count() > 0; }, 30000));
  Finder().Stop();
  EXPECT_EQ(Finder().Status.Get(), u"Остановлено"_s);
  EXPECT_FALSE(Finder().Searching.Get());
  // Taken straight after Stop, before waiting again, so that any row added later would show up as
  // a difference.
  const int atStop = Finder().Table().Count();
  ASSERT_TRUE(WaitUntil([&] { return ended > 0; }, 30000));
  EXPECT_EQ(Finder().Table().Count(), atStop);  // nothing more after the stop
  EXPECT_LT(atStop, 10000);
  // The stop text is only passing: once the end is signalled, the usual summary replaces it, with
  // the rows found so far.
  EXPECT_EQ(Finder().Status.Get(), u"("_s + QString::number(atStop) + u" файлов найдено)"_s);
  EXPECT_EQ(Finder().TabCaption.Get(),
            u"Поиск файлов (Найдено: "_s + QString::number(atStop) + u')');
}

}  // namespace
}  // namespace tw::test
