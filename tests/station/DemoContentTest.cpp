#include <gtest/gtest.h>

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

// A disk that fills up in the middle of a track: the write that crosses the limit is short,
// the next one fails. --demo says why, as the system gives it (here a file-size limit stands in
// for the full disk: same short write, then EFBIG), never "Unknown error".
TEST(DemoContentTest, ADiskThatFillsUpIsReportedWithTheSystemsReason) {
  QTemporaryDir dir;
  QProcess station;
  station.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("trap '' XFSZ; ulimit -f 64; exec \"$0\" --headless --demo --home "
                                "\"$1\" --chat-port 0 --service-port 0"),
                 QStringLiteral(TW_BINARY_DIR "/tonwell-station"), dir.path()});
  ASSERT_TRUE(station.waitForFinished(60000));
  const QString err = QString::fromLocal8Bit(station.readAllStandardError());
  EXPECT_EQ(station.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(DemoContent::TrackPaths(dir.path()).first() + QStringLiteral(": ") +
                           QString::fromLocal8Bit(std::strerror(EFBIG))))
      << err.toStdString();
}

}  // namespace
}  // namespace tw
