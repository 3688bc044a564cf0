/*
 * Exchanges the samples of each stereo frame as raw bits: Swap picks an unsigned type of the
 * sample's width, so 32-bit floats go through unaltered, and SwapFrames walks the block.
 */
#include "platform/audio/ChannelSwap.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace tw {
namespace {

template <typename Sample>
void SwapFrames(unsigned char* data, size_t bytes) {
  constexpr size_t kFrame = 2 * sizeof(Sample);
  // Only whole frames pass the test: of 10 bytes of 16-bit audio, the frames at 0 and 4 are
  // swapped and the last 2 bytes stay.
  for (size_t at = 0; at + kFrame <= bytes; at += kFrame) {
    Sample left;
    Sample right;
    // memcpy lets the block start at any alignment.
    std::memcpy(&left, data + at, sizeof(Sample));
    std::memcpy(&right, data + at + sizeof(Sample), sizeof(Sample));
    std::memcpy(data + at, &right, sizeof(Sample));
    std::memcpy(data + at + sizeof(Sample), &left, sizeof(Sample));
  }
}

}  // namespace

void ChannelSwap::Swap(void* block, size_t bytes, int bitsPerSample, int channels) {
  if (block == nullptr || channels != 2) {
    return;
  }
  auto* data = static_cast<unsigned char*>(block);
  if (bitsPerSample == 16) {
    SwapFrames<std::uint16_t>(data, bytes);
  } else if (bitsPerSample == 32) {
    SwapFrames<std::uint32_t>(data, bytes);
  }
}

}  // namespace tw
