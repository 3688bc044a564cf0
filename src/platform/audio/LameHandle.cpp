#include "platform/audio/LameHandle.h"

#include <lame/lame.h>

namespace tw {

void LameCloser::operator()(lame_global_struct* lame) const {
  lame_close(lame);
}

int LameEncodeFloat(lame_global_struct* lame, int channels, const float* interleaved, int frames,
                    std::vector<unsigned char>& buffer) {
  // LAME's own worst case for the output of one call: 1.25 * samples + 7200 bytes.
  buffer.resize(size_t(frames) * 5 / 4 + 7200);
  if (channels == 2) {
    return lame_encode_buffer_interleaved_ieee_float(lame, interleaved, frames, buffer.data(),
                                                     int(buffer.size()));
  }
  return lame_encode_buffer_ieee_float(lame, interleaved, nullptr, frames, buffer.data(),
                                       int(buffer.size()));
}

}  // namespace tw
