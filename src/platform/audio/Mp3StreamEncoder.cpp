/*
 * Passes LAME's output through the splitter, which keeps an unfinished frame until a later call
 * completes it.
 */
#include "platform/audio/Mp3StreamEncoder.h"

namespace tw {

Result Mp3StreamEncoder::Encode(const float* interleaved, int frames, QByteArray& out) {
  bytes_.clear();
  // Zeroed first, so a failed Encode reports no frames.
  lastCount_ = 0;
  if (Result r = encoder_.Encode(interleaved, frames, bytes_); !r) {
    return r;
  }
  out.append(splitter_.Push(bytes_));
  lastCount_ = splitter_.LastCount();
  return Result::Ok();
}

void Mp3StreamEncoder::Flush(QByteArray& out) {
  bytes_.clear();
  encoder_.Flush(bytes_);
  out.append(splitter_.Push(bytes_));
  lastCount_ = splitter_.LastCount();
}

}  // namespace tw
