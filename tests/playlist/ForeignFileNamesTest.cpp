#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <filesystem>

#include "PlaylistFixture.h"
#include "convert/Mp3ConversionJob.h"
#include "files/FileSearch.h"
#include "platform/system/DesktopApplications.h"
#include "platform/system/FileFinder.h"
#include "platform/system/LocalPath.h"
#include "platform/tags/TagReader.h"
#include "platform/tags/TagWriter.h"
#include "playlist/PlayableTrack.h"

namespace tw::test {
namespace {

using namespace Qt::StringLiterals;

// Names as an old archive copied from Windows holds them: Windows-1251 bytes, which are no UTF-8,
// beside UTF-8 ones, in folders of either kind.
struct ForeignName {
  const char* folder;  // the bytes on disk
  const char* file;
  const char16_t* shownFolder;  // how the program shows them
  const char16_t* shownFile;
};

const ForeignName kNames[] = {
    {"plain", "\xCF\xE5\xF1\xED\xFF.mp3", u"plain", u"Песня.mp3"},
    {"\xC0\xF0\xF5\xE8\xE2", "\xA8\xEB\xEA\xE0 \xD0.mp3", u"Архив", u"Ёлка Р.mp3"},
    {"Музыка", "\xC4\xEE\xE6\xE4\xFC.mp3", u"Музыка", u"Дождь.mp3"},
    {"\xC0\xF0\xF5\xE8\xE2", "Дождь.mp3", u"Архив", u"Дождь.mp3"},
    // The one byte Windows-1251 leaves unassigned.
    {"plain", "a\x98z.mp3", u"plain", u"a\u0098z.mp3"},
};

class ForeignFileNamesTest : public PlaylistTest {
 protected:
  // QTemporaryDir cannot name these files to remove them.
  void TearDown() override {
    PlaylistTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(Tree().toStdString(), ignored);
  }

  QByteArray Tree() const { return QFile::encodeName(dir.path()) + "/tree"; }
  QString ShownTree() const { return dir.path() + u"/tree"_s; }
  QString Shown(const ForeignName& n) const {
    return ShownTree() + u'/' + QString::fromUtf16(n.shownFolder) + u'/' +
           QString::fromUtf16(n.shownFile);
  }
  QByteArray Bytes(const ForeignName& n) const { return Tree() + '/' + n.folder + '/' + n.file; }

  // The tree made from the bytes themselves: Qt could not name these files.
  void MakeTree() {
    ASSERT_EQ(::mkdir(Tree().constData(), 0755), 0);
    int i = 0;
    for (const ForeignName& n : kNames) {
      const QByteArray folder = QByteArray(Tree() + '/' + n.folder);
      ::mkdir(folder.constData(), 0755);
      const QString made = Path(u"made%1.mp3"_s.arg(i++));
      ASSERT_TRUE(Mp3Maker::Make(made, {u"T"_s, u"A"_s}));
      ASSERT_EQ(::rename(QFile::encodeName(made).constData(), Bytes(n).constData()), 0);
    }
  }
};

TEST_F(ForeignFileNamesTest, NamesThatAreNotUtf8ShowReadablyAndReachTheirFilesByteForByte) {
  MakeTree();
  QStringList shown;
  for (const ForeignName& n : kNames) {
    shown.append(Shown(n));
  }

  // The walk of the file search and of "Добавить папку..." shows every name readably.
  QStringList walked;
  ASSERT_TRUE(FileFinder::Walk(
      ShownTree(), true, [](const QString&) { return true; },
      [&walked](const QString& folder, const QString& name) {
        walked.append(folder + u'/' + name);
        return true;
      }));
  walked.sort();
  QStringList expected = shown;
  expected.sort();
  EXPECT_EQ(walked, expected);

  Settings().Search.DontReadID3.Set(false);
  Settings().Search.Path.Set(ShownTree());
  Settings().Search.SearchText.Set(u"*.mp3"_s);
  FileSearch search(Settings().Search, List(), prompt);
  bool ended = false;
  QObject::connect(&search, &FileSearch::SearchEnded, [&ended] { ended = true; });
  search.Start();
  ASSERT_TRUE(WaitUntil([&] { return ended; }, 60000));
  QStringList found;
  for (int i = 0; i < search.Table().Count(); ++i) {
    found.append(search.Table().Row(i).path);
  }
  found.sort();
  EXPECT_EQ(found, expected);
  search.AddToPlaylist({0, 1, 2, 3, 4});
  QStringList added = Paths();
  added.sort();
  EXPECT_EQ(added, expected);
  for (const QString& line : ReportTexts()) {
    EXPECT_FALSE(line.startsWith(u"Файл не найден"_s)) << line.toStdString();
  }

  for (const ForeignName& n : kNames) {
    const QString path = Shown(n);
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(LocalPath::Encode(path), Bytes(n));
    EXPECT_TRUE(LocalPath::IsFile(path));
    // A program the desktop starts for it gets a URL of the very bytes.
    const QString url = LocalPath::FileUrl(path).toString(QUrl::FullyEncoded);
    EXPECT_EQ(QByteArray::fromPercentEncoding(url.toLatin1()), "file://" + Bytes(n));
    EXPECT_EQ(DesktopApplications::CommandFor(u"player %U"_s, path).arguments, QStringList{url});
    EXPECT_EQ(LocalPath::FromFileUrl(QUrl(url)), path);  // as a file manager drops it
    EXPECT_TRUE(PlayableTrack::Is(path));                // the decoder opens it and gets sound
    EXPECT_EQ(TagReader::Read(path).title, u"T"_s);
    ASSERT_TRUE(TagWriter::Write(path, {u"Новое"_s, u"A"_s, {}, {}, {}}).ok());
    EXPECT_EQ(TagReader::Read(path).title, u"Новое"_s);

    // A conversion beside the source, into the folder that has no UTF-8 name.
    const QString output = path.left(path.lastIndexOf(u'/')) + u"/out.mp3"_s;
    const auto result =
        Mp3ConversionJob::Run({path, output, 128, AudioContainer::Mp3}, {}, [](int) {});
    EXPECT_EQ(result.outcome, Mp3ConversionJob::Outcome::kDone) << result.error.toStdString();
    struct stat info {};
    EXPECT_EQ(::stat(QByteArray(Tree() + '/' + n.folder + "/out.mp3").constData(), &info), 0);
    EXPECT_TRUE(LocalPath::Remove(output).ok());
  }

  // playlist.txt (Windows-1251) keeps them: a file named in Windows-1251 is written with the
  // very bytes of its name, and every line opens its file again after loading.
  List().SaveDefaultPlaylist();
  const QByteArray saved = ReadBytes(Path(u"playlist.txt"_s));
  EXPECT_TRUE(saved.contains(QByteArray(kNames[0].file)));
  EXPECT_TRUE(saved.contains(QByteArray(QByteArray(kNames[1].folder) + '/' + kNames[1].file)));
  Settings().Content.ClearOnLoad.Set(true);
  List().LoadDefaultPlaylist();
  QStringList loaded = Paths();
  loaded.sort();
  EXPECT_EQ(loaded, expected);
  for (const QString& path : Paths()) {
    EXPECT_TRUE(PlayableTrack::Is(path)) << path.toStdString();
  }
}

TEST(LocalPathTest, EachPartReadsAsUtf8OrElseAsWindows1251) {
  const struct {
    QByteArray bytes;
    const char16_t* text;
  } cases[] = {
      {"/music/song.mp3", u"/music/song.mp3"},
      {"/\xCF\xE5\xF1\xED\xFF/Дождь", u"/Песня/Дождь"},
      {"/Дождь/\xCF\xE5\xF1\xED\xFF", u"/Дождь/Песня"},
      {"rel/\xD0", u"rel/Р"},  // a UTF-8 lead byte with nothing after it
      {"//", u"//"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalPath::Decode(c.bytes), QString::fromUtf16(c.text)) << c.bytes.toStdString();
  }
}

}  // namespace
}  // namespace tw::test
