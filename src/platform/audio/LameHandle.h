#pragma once

#include <memory>
#include <vector>

// LAME's encoder state, kept out of this header (lame.h stays in the .cpp files).
struct lame_global_struct;

namespace tw {

// The one owner of a LAME encoder and its one way of encoding float samples, shared by the
// MP3 file writer and the live MP3 encoder.
struct LameCloser {
  void operator()(lame_global_struct* lame) const;
};
using LamePtr = std::unique_ptr<lame_global_struct, LameCloser>;

// Encodes `frames` frames of interleaved float samples (1 or 2 channels) into buffer, which
// is made large enough first; the number of bytes made, or LAME's negative error code.
int LameEncodeFloat(lame_global_struct* lame, int channels, const float* interleaved, int frames,
                    std::vector<unsigned char>& buffer);

}  // namespace tw
