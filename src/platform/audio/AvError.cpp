/*
 * Turns FFmpeg error codes into text and forwards its log lines to a Qt logging category.
 */
#include "platform/audio/AvError.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

Q_LOGGING_CATEGORY(lcFfmpeg, "tw.audio.ffmpeg")

namespace tw {

QString AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, text, sizeof text) < 0) {
    return QStringLiteral("error %1").arg(code);
  }
  return QString::fromLocal8Bit(text);
}

namespace {

// FFmpeg's levels grow as severity falls, so anything above AV_LOG_ERROR is dropped. Lines longer
// than the buffer are truncated.
void LogLine(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) {
    return;
  }
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  qCWarning(lcFfmpeg) << QString::fromUtf8(line).trimmed();
}

}  // namespace

void RouteFfmpegLog() {
  // The callback is global to the process, so it is installed once however many decoders open.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(&LogLine); });
}

}  // namespace tw
