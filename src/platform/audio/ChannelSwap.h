#pragma once

#include <cstddef>

namespace tw {

// Exchanges the left and right channels of a block of interleaved stereo audio in place, as
// the monitor's channel-swap node does after reading each block from upstream: the two
// 16-bit samples of every 4-byte frame, or the two 32-bit samples of every 8-byte frame.
// Other sample widths, other channel counts, and a trailing part frame pass unchanged (a mono
// block has no channels to exchange; swapping its neighbouring samples would only distort it).
// Pure function of its input; runs on the playback thread.
class ChannelSwap {
 public:
  static void Swap(void* block, size_t bytes, int bitsPerSample, int channels);
};

}  // namespace tw
