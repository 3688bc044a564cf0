#include "playlist/PlayableTrack.h"

#include <QFileInfo>

#include "platform/audio/AudioDecoder.h"
#include "platform/system/LocalPath.h"

namespace tw {

bool PlayableTrack::Is(const QString& path) {
  if (!LocalPath::IsFile(path) ||
      QFileInfo(path).suffix().compare(QStringLiteral("mp3"), Qt::CaseInsensitive) != 0) {
    return false;
  }
  AudioDecoder decoder;
  constexpr int kFrames = 1152;  // one MP3 frame's samples
  if (!decoder.Open(path, OutputChannels::AsFile, AudioFormat{0, 2}, AudioContainer::Mp3)) {
    return false;
  }
  // A header alone is not a track: sound must come out of it.
  float samples[2 * kFrames];
  return decoder.Read(samples, kFrames) > 0;
}

}  // namespace tw
