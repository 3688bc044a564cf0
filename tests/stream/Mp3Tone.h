#pragma once

#include <QByteArray>
#include <QString>

namespace tw::test {

// MP3 bytes as the station's encoder makes them (LAME, 128 kbit/s, 44.1 kHz stereo, whole
// frames, no tag), encoded by the ffmpeg command from a lavfi source such as
// "sine=frequency=440:duration=4"; empty when ffmpeg fails.
QByteArray EncodeMp3(const QString& lavfiSource);

}  // namespace tw::test
