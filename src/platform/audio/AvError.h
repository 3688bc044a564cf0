#pragma once

#include <QString>

namespace tw {

// The one place where an FFmpeg error code becomes text (av_strerror).
QString AvErrorText(int code);

// Routes FFmpeg's own log into the "tw.audio.ffmpeg" category: errors as warnings, the rest
// dropped (a damaged frame in one file is no news for the operator). Idempotent, any thread.
void RouteFfmpegLog();

}  // namespace tw
