/*
 * Serves a file as microphone input: Open has the decoder convert to the requested format, and
 * Read fills up with silence.
 */
#include "platform/audio/FileCapture.h"

#include <algorithm>

namespace tw {

Result FileCapture::Open(AudioFormat format) {
  format_ = format;
  return decoder_.Open(path_, OutputChannels::AsFile, format);
}

void FileCapture::Read(float* out, int frames) {
  const int got = decoder_.IsOpen() ? decoder_.Read(out, frames) : 0;
  // Offsets are in samples: 100 of 480 stereo frames read leaves samples 200 to 959 to zero.
  std::fill(out + size_t(got) * format_.channels, out + size_t(frames) * format_.channels, 0.0f);
}

}  // namespace tw
