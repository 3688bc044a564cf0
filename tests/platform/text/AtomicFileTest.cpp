/*
 * Checks that AtomicFile replaces a file as a whole or leaves things as they were, and that
 * leftover temporaries can be cleared. Each test works in its own temporary directory and compares
 * the complete list of entries, so a stray temporary shows up as an extra name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text/AtomicFile.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

unsigned Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hidden entries are listed too, so a temporary with a leading dot could not go unnoticed. Sorting
// by name lets the result be compared with a fixed list.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFileTest, ReplacesContentAndKeepsMode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(u"options.ini"_s);

  // Longer than the next content, so any bytes left over from it would show in the comparison.
  ASSERT_TRUE(AtomicFile::Write(path, "first, and longer than the second").ok());
  EXPECT_EQ(Mode(path), 0644u);  // not the 0600 of the temporary it was written as
  // A mode other than the 0644 of a new file, so the later check can tell keeping from setting
  // anew.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

  ASSERT_TRUE(AtomicFile::Write(path, "second").ok());
  EXPECT_EQ(test::ReadBytes(path), QByteArray("second"));
  EXPECT_EQ(Mode(path), 0640u);

  // Empty content is a valid write: the file stays and its size becomes 0.
  ASSERT_TRUE(AtomicFile::Write(path, QByteArray()).ok());
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_EQ(Entries(dir.path()), QStringList{u"options.ini"_s});  // no temporary left
}

TEST(AtomicFileTest, FailedWriteLeavesOldFileAndNoTemporary) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString old = dir.filePath(u"report.txt"_s);
  test::WriteBytes(old, "old content");
  ASSERT_TRUE(QDir(dir.path()).mkdir(u"Errors"_s));

  // Paths that cannot be written even by root: under a folder that does not exist, and a
  // path that is a folder.
  const QString targets[] = {dir.filePath(u"no-such-folder/report.txt"_s),
                             dir.filePath(u"Errors"_s)};
  for (const QString& target : targets) {
    const Result result = AtomicFile::Write(target, "new content");
    EXPECT_FALSE(result.ok()) << target.toStdString();
    // The message opens with the path the caller gave, not with the name of a temporary.
    EXPECT_TRUE(result.error().startsWith(target + u": "_s)) << result.error().toStdString();
  }
  EXPECT_EQ(test::ReadBytes(old), QByteArray("old content"));
  EXPECT_TRUE(QFileInfo(dir.filePath(u"Errors"_s)).isDir());
  EXPECT_EQ(Entries(dir.path()), (QStringList{u"Errors"_s, u"report.txt"_s}));
  EXPECT_TRUE(Entries(dir.filePath(u"Errors"_s)).isEmpty());
}

TEST(AtomicFileTest, StaleTemporariesOfTheGivenNamesAreRemoved) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Only the first two should go: a listed name, ".tmp-" and six characters. "short" has five, the
  // last name has none, and other.txt is not listed.
  for (const char* name : {"options.ini.tmp-a1B2c3", "playlist.txt.tmp-XyZ789", "options.ini",
                           "other.txt.tmp-a1B2c3", "options.ini.tmp-short", "options.ini.tmp-"}) {
    test::WriteBytes(dir.filePath(QString::fromLatin1(name)), "x");
  }
  // "Folder" has six letters and report.txt is listed, so the name fits; it stays because it is a
  // folder.
  ASSERT_TRUE(QDir(dir.path()).mkdir(u"report.txt.tmp-Folder"_s));
  AtomicFile::RemoveStale(dir.path(), {u"options.ini"_s, u"playlist.txt"_s, u"report.txt"_s});
  EXPECT_EQ(Entries(dir.path()),
            (QStringList{u"options.ini"_s, u"options.ini.tmp-"_s, u"options.ini.tmp-short"_s,
                         u"other.txt.tmp-a1B2c3"_s, u"report.txt.tmp-Folder"_s}));
}

}  // namespace
}  // namespace tw
