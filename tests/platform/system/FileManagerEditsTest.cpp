/*
 * Checks how a desktop entry turns into a command to launch, and how files are renamed and folders
 * made. The first two tests touch no disk: they pass text in and compare the parsed fields or the
 * program with its arguments. The last works in a temporary folder and looks at the disk as well
 * as the returned Result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/system/DesktopApplications.h"
#include "platform/system/FileSystemEdits.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

TEST(DesktopApplicationsTest, ExecLineBecomesAProgramWithThePathAsOneArgument) {
  // The spaces and the semicolon would split or end a command in a shell; here the path must stay
  // one argument. As a URL the spaces become %20 and the semicolon stays.
  const QString path = u"/music/my song; rm -rf.mp3"_s;
  const struct {
    QString exec;
    QString program;
    QStringList arguments;
  } cases[] = {
      {u"player %U"_s, u"player"_s, {u"file:///music/my%20song;%20rm%20-rf.mp3"_s}},
      {u"player --enqueue %f"_s, u"player"_s, {u"--enqueue"_s, path}},
      {u"\"/opt/my app/play\" -x \"a\\\"b\" %F %i %c"_s,
       u"/opt/my app/play"_s,
       {u"-x"_s, u"a\"b"_s, path}},
      {u"tool 100%% %k"_s, u"tool"_s, {u"100%"_s, path}},  // no file code: the path goes last
      {u"sh -c \"echo %f\""_s, u"sh"_s, {u"-c"_s, u"echo "_s, path}},  // no code inside quotes
      {u"   "_s, QString(), {}},
  };
  // In the third case %i and %c must vanish without leaving empty arguments behind.
  for (const auto& c : cases) {
    const DesktopApplication app = DesktopApplications::CommandFor(c.exec, path);
    EXPECT_EQ(app.program, c.program) << c.exec.toStdString();
    EXPECT_EQ(app.arguments, c.arguments) << c.exec.toStdString();
  }
}

TEST(DesktopApplicationsTest, EntryShownOnlyForAVisibleApplicationOfItsGroup) {
  // The Exec of the action group must not replace "player %U", and the last semicolon of MimeType
  // must add no empty third type.
  const DesktopEntry player = DesktopApplications::ParseEntry(
      "[Desktop Entry]\nName=Player\nType=Application\nExec=player %U\n"
      "MimeType=audio/mpeg;audio/x-wav;\n[Desktop Action x]\nExec=other\n");
  EXPECT_TRUE(player.shown);
  EXPECT_EQ(player.exec, u"player %U"_s);
  EXPECT_EQ(player.mimeTypes, (QStringList{u"audio/mpeg"_s, u"audio/x-wav"_s}));
  EXPECT_FALSE(DesktopApplications::ParseEntry(
                   "[Desktop Entry]\nName=P\nType=Application\nExec=p\nNoDisplay=true\n")
                   .shown);
  EXPECT_FALSE(
      DesktopApplications::ParseEntry("[Desktop Entry]\nName=L\nType=Link\nExec=p\n").shown);
  EXPECT_FALSE(DesktopApplications::ParseEntry("Name=P\nType=Application\nExec=p\n").shown);
}

TEST(FileSystemEditsTest, RenameNeverReplacesAndGivesTheSystemsReason) {
  QTemporaryDir dir;
  const QString a = dir.path() + u"/a.mp3"_s;
  const QString b = dir.path() + u"/b.mp3"_s;
  test::WriteBytes(a, "a");
  test::WriteBytes(b, "b");
  const Result taken = FileSystemEdits::Rename(a, b);
  EXPECT_FALSE(taken);
  EXPECT_FALSE(taken.error().isEmpty());
  EXPECT_EQ(test::ReadBytes(b), QByteArray("b"));
  EXPECT_FALSE(FileSystemEdits::Rename(dir.path() + u"/none"_s, dir.path() + u"/c"_s));
  // The same source moves once the target name is free, so the first refusal was about b.
  EXPECT_TRUE(FileSystemEdits::Rename(a, dir.path() + u"/c.mp3"_s));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + u"/c.mp3"_s));

  EXPECT_TRUE(FileSystemEdits::MakeFolder(dir.path() + u"/New Folder"_s));
  const Result again = FileSystemEdits::MakeFolder(dir.path() + u"/New Folder"_s);
  EXPECT_FALSE(again);
  EXPECT_FALSE(again.error().isEmpty());
}

}  // namespace
}  // namespace tw
