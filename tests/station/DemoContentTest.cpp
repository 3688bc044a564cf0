#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "platform/text/LineFile.h"
#include "station/DemoContent.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

TEST(DemoContentTest, FillsAnEmptyStationWithPlayableTaggedTracks) {
  QTemporaryDir dir;
  ASSERT_TRUE(DemoContent::Fill(dir.path()));
  const QStringList paths = DemoContent::TrackPaths(dir.path());
  EXPECT_EQ(LineFile::Read(dir.path() + QStringLiteral("/playlist.txt")), paths);

  // A real reader finds MP3 audio of the expected length and the tag.
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("format=duration:format_tags=title,artist:stream=codec_name"),
               QStringLiteral("-of"), QStringLiteral("default=nw=1"), paths.first()});
  ASSERT_TRUE(probe.waitForFinished(20000));
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("codec_name=mp3"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("TAG:title=Morning"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("TAG:artist=Tonwell Demo")));
  const qsizetype at = out.indexOf(QStringLiteral("duration="));
  ASSERT_GE(at, 0);
  EXPECT_NEAR(out.mid(at + 9, 6).toDouble(), 16.0, 0.2);
}

TEST(DemoContentTest, LeavesAStationWithAPlaylistAlone) {
  QTemporaryDir dir;
  test::WriteBytes(dir.path() + QStringLiteral("/playlist.txt"), QByteArray("/mine.mp3\r\n"));
  ASSERT_TRUE(DemoContent::Fill(dir.path()));
  EXPECT_FALSE(QFile::exists(DemoContent::TrackPaths(dir.path()).first()));
  EXPECT_EQ(test::ReadBytes(dir.path() + QStringLiteral("/playlist.txt")),
            QByteArray("/mine.mp3\r\n"));
}

// A full disk: the first track's file is the always-full device. The error says why.
TEST(DemoContentTest, AFullDiskIsReportedWithTheSystemsReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("demo")));
  const QString first = DemoContent::TrackPaths(dir.path()).first();
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), first));
  const Result filled = DemoContent::Fill(dir.path());
  ASSERT_FALSE(filled.ok());
  EXPECT_TRUE(filled.error().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
      << filled.error().toStdString();
  EXPECT_TRUE(filled.error().contains(first)) << filled.error().toStdString();
}

}  // namespace
}  // namespace tw
