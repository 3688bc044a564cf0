#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/text/LineFile.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

TEST(LineFileTest, SplitsAtEveryKindOfLineBreak) {
  struct Case {
    QByteArray bytes;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {u"one"_s}},
      {"a\nb\n", {u"a"_s, u"b"_s}},
      {"a\rb\r", {u"a"_s, u"b"_s}},
      {"a\r\nb\r\n", {u"a"_s, u"b"_s}},
      {"a\r\nb\nc\rd", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
      {"a\n\r\nb", {u"a"_s, u""_s, u"b"_s}},
      {"a\n\rb", {u"a"_s, u""_s, u"b"_s}},  // LF then CR is two breaks
      {"\n\n", {u""_s, u""_s}},
      {"\r\n", {u""_s}},
      {"a\r\r\nb", {u"a"_s, u""_s, u"b"_s}},
      {"last without break", {u"last without break"_s}},
      {"\xD0\xE0\xE4\xE8\xEE\r\n", {u"Радио"_s}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineFile::Split(c.bytes), c.lines) << c.bytes.toStdString();
  }
}

TEST(LineFileTest, WritesWindows1251WithCrLfAndReadsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(u"playlist.txt"_s);
  const QStringList lines = {u"Трелинка"_s, u""_s, u"C:\\music\\a.mp3"_s};

  ASSERT_TRUE(LineFile::Write(path, lines).ok());
  EXPECT_EQ(test::ReadBytes(path), QByteArray("\xD2\xF0\xE5\xEB\xE8\xED\xEA\xE0\r\n\r\n"
                                              "C:\\music\\a.mp3\r\n"));
  EXPECT_EQ(LineFile::Read(path), lines);
  EXPECT_EQ(LineFile::Join({}), QByteArray());
}

// A list of file names: Windows-1251 while every name fits it, else UTF-8 behind the mark,
// which every reader of lines takes; either way every name reads back as written.
TEST(LineFileTest, AListWithANameOutsideWindows1251IsUtf8WithTheMark) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    QStringList lines;
    QByteArray bytes;
  };
  const Case cases[] = {
      {{u"/m/Песня.mp3|3"_s, u"/m/a.mp3|0"_s}, "/m/\xCF\xE5\xF1\xED\xFF.mp3|3\r\n/m/a.mp3|0\r\n"},
      {{u"/m/Песня.mp3|3"_s, u"/m/日本の歌.mp3|0"_s},
       "\xEF\xBB\xBF/m/\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3|3\r\n"
       "/m/\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C.mp3|0\r\n"},
      {{u"/m/x\U0001F600.mp3"_s}, "\xEF\xBB\xBF/m/x\xF0\x9F\x98\x80.mp3\r\n"},
      // Windows-1251 text that begins with the mark's own bytes is written as UTF-8 too.
      {{u"п»ї.mp3"_s}, "\xEF\xBB\xBF\xD0\xBF\xC2\xBB\xD1\x97.mp3\r\n"},
      {{u"\uFEFFa.mp3"_s},
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a.mp3\r\n"},  // a name that begins with a mark
  };
  const QString path = dir.filePath(u"playlist.txt"_s);
  for (const Case& c : cases) {
    ASSERT_TRUE(LineFile::WriteList(path, c.lines).ok());
    EXPECT_EQ(test::ReadBytes(path), c.bytes);
    EXPECT_EQ(LineFile::ReadList(path), c.lines);
  }
}

TEST(LineFileTest, UnreadableFileGivesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(LineFile::Read(dir.filePath(u"missing.txt"_s)), std::nullopt);
  EXPECT_EQ(LineFile::Read(dir.path()), std::nullopt);  // a folder

  // An empty file is a file: no lines, not "missing".
  test::WriteBytes(dir.filePath(u"empty.txt"_s), QByteArray());
  EXPECT_EQ(LineFile::Read(dir.filePath(u"empty.txt"_s)), QStringList());
}

}  // namespace
}  // namespace tw
