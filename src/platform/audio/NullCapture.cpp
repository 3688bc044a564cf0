/*
 * Answers each read with zeros, as many as the opened format's channels require; negative counts
 * write nothing.
 */
#include "platform/audio/NullCapture.h"

#include <algorithm>

namespace tw {

Result NullCapture::Open(AudioFormat format) {
  format_ = format;
  return Result::Ok();
}

void NullCapture::Read(float* out, int frames) {
  std::fill(out, out + size_t(std::max(frames, 0)) * size_t(format_.channels), 0.0f);
}

}  // namespace tw
