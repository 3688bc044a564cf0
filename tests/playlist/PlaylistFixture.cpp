/*
 * Builds the playlist and its collaborators anew for each test and reads table columns back as
 * plain string lists, so a test can compare a whole column in one expectation.
 */
#include "PlaylistFixture.h"

#include <QDir>
#include <QFileInfo>

namespace tw::test {

void PlaylistTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  parts = std::make_unique<PlaylistParts>(dir.path(), prompt);
}

void PlaylistTest::TearDown() {
  // The parts were built on the prompt and the folder's path, so they go while both still exist.
  parts.reset();
}

QString PlaylistTest::Mp3(const QString& name, const Mp3Tags& tags) {
  const QString path = Path(name);
  // The name may hold a subfolder, which has to exist before the file is made.
  QDir().mkpath(QFileInfo(path).path());
  EXPECT_TRUE(Mp3Maker::Make(path, tags)) << name.toStdString();
  return path;
}

QStringList PlaylistTest::Paths() {
  QStringList out;
  for (const PlaylistEntry& e : Table().Rows()) {
    out << e.Path;
  }
  return out;
}

QStringList PlaylistTest::Titles() {
  QStringList out;
  for (const PlaylistEntry& e : Table().Rows()) {
    out << e.Title;
  }
  return out;
}

QStringList PlaylistTest::Ratings() {
  QStringList out;
  for (const PlaylistEntry& e : Table().Rows()) {
    out << e.Rating;
  }
  return out;
}

QStringList PlaylistTest::ReportTexts() const {
  QStringList out;
  for (const QString& line : parts->report.Lines()) {
    // In "[12:30] Text" the "] " is at 6, so the text is taken from 8. A line with no leading
    // bracket stays whole.
    out << (line.startsWith(u'[') ? line.mid(line.indexOf(QStringLiteral("] ")) + 2) : line);
  }
  return out;
}

void PlaylistTest::ExpectInStep() {
  EXPECT_EQ(Paths(), List().Player().Paths());
  EXPECT_EQ(List().Total.Get(), Table().Count());
}

}  // namespace tw::test
