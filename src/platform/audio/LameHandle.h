#pragma once

#include <memory>
#include <vector>

#include "platform/Result.h"

// LAME's encoder state, kept out of this header (lame.h stays in the .cpp files).
struct lame_global_struct;

namespace tw {

// The one owner of a LAME encoder and its one way of encoding float samples, shared by the
// MP3 file writer and the live MP3 encoder.
struct LameCloser {
  void operator()(lame_global_struct* lame) const;
};
using LamePtr = std::unique_ptr<lame_global_struct, LameCloser>;

// A new encoder at a constant bitrate: the rate given in and out (never LAME's own choice of
// a lower one), mono or joint stereo, strict ISO mode off (a frame may be a little larger than
// ISO allows). Fails with "Unsupported MP3 format" for what an MP3 at kbps cannot carry.
Result LameOpenCbr(int sampleRate, int channels, int kbps, LamePtr* lame);

// Encodes `frames` frames of interleaved float samples (1 or 2 channels) into buffer, which
// is made large enough first; the number of bytes made, or LAME's negative error code.
int LameEncodeFloat(lame_global_struct* lame, int channels, const float* interleaved, int frames,
                    std::vector<unsigned char>& buffer);

}  // namespace tw
