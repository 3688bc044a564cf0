/*
 * Encodes one short tone on first use and makes each requested file by copying that audio with new
 * tags, so only the first call pays for encoding. Every ffmpeg run goes through one helper, which
 * reports a failure to the running test as well as returning false.
 */
#include "support/Mp3Maker.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace tw::test {
namespace {

constexpr int kFfmpegTimeoutMs = 30000;

bool RunFfmpeg(const QStringList& args) {
  QProcess ffmpeg;
  // Merged so that readAll below also returns what ffmpeg wrote to standard error, for the failure
  // message.
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                           QStringLiteral("-nostdin"), QStringLiteral("-y")} +
                   args);
  if (!ffmpeg.waitForFinished(kFfmpegTimeoutMs)) {
    // The process must be stopped before the QProcess goes out of scope.
    ffmpeg.kill();
    ffmpeg.waitForFinished(1000);
    ADD_FAILURE() << "ffmpeg did not finish";
    return false;
  }
  if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAll().toStdString();
    return false;
  }
  return true;
}

const QString& BaseMp3() {
  // Static like the path, so that the folder and the base file stay for later calls.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.path() + QStringLiteral("/base.mp3");
    RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=f=440:d=1"), QStringLiteral("-ac"), QStringLiteral("1"),
               QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
               QStringLiteral("32k"), QStringLiteral("-write_id3v2"), QStringLiteral("0"),
               QStringLiteral("-write_xing"), QStringLiteral("0"), p});
    return p;
  }();
  return path;
}

}  // namespace

bool Mp3Maker::Make(const QString& path, const Mp3Tags& tags) {
  QStringList args{QStringLiteral("-i"), BaseMp3(), QStringLiteral("-c"), QStringLiteral("copy")};
  const auto meta = [&args](const char* key, const QString& value) {
    // An empty field passes no option at all, rather than an empty value.
    if (!value.isEmpty()) {
      args << QStringLiteral("-metadata") << QString::fromLatin1(key) + u'=' + value;
    }
  };
  meta("title", tags.title);
  meta("artist", tags.artist);
  meta("album", tags.album);
  meta("date", tags.year);
  meta("genre", tags.genre);
  meta("track", tags.track);
  // Without the Xing frame the copy gains no extra leading frame, and -f mp3 sets the format
  // whatever suffix the path has.
  args << QStringLiteral("-id3v2_version") << QString::number(tags.id3v2Version)
       << QStringLiteral("-write_xing") << QStringLiteral("0") << QStringLiteral("-f")
       << QStringLiteral("mp3") << path;
  return RunFfmpeg(args);
}

}  // namespace tw::test
