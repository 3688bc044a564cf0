/*
 * Runs the ffmpeg command on a synthetic lavfi source and returns the MP3 bytes it writes to
 * standard output. The call blocks until ffmpeg ends, and a failure comes back as an empty array,
 * which the tests check for before they use the bytes.
 */
#include "stream/Mp3Tone.h"

#include <QProcess>
#include <QStringList>

namespace tw::test {

QByteArray EncodeMp3(const QString& lavfiSource) {
  QProcess ffmpeg;
  // The Xing frame and the ID3v2 tag are switched off so that byte 0 starts the first audio frame,
  // from which the tests walk the stream frame by frame. The source is one argument with no shell
  // in between, so it needs no quoting.
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"),
                                                     QStringLiteral("-loglevel"),
                                                     QStringLiteral("error"),
                                                     QStringLiteral("-f"),
                                                     QStringLiteral("lavfi"),
                                                     QStringLiteral("-i"),
                                                     lavfiSource,
                                                     QStringLiteral("-ac"),
                                                     QStringLiteral("2"),
                                                     QStringLiteral("-ar"),
                                                     QStringLiteral("44100"),
                                                     QStringLiteral("-c:a"),
                                                     QStringLiteral("libmp3lame"),
                                                     QStringLiteral("-b:a"),
                                                     QStringLiteral("128k"),
                                                     QStringLiteral("-write_xing"),
                                                     QStringLiteral("0"),
                                                     QStringLiteral("-id3v2_version"),
                                                     QStringLiteral("0"),
                                                     QStringLiteral("-f"),
                                                     QStringLiteral("mp3"),
                                                     QStringLiteral("-")});
  // waitForFinished also returns false when ffmpeg cannot be started or still runs after 60
  // seconds. The exit code means something only after a normal exit.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
      ffmpeg.exitCode() != 0) {
    return {};
  }
  return ffmpeg.readAllStandardOutput();
}

}  // namespace tw::test
