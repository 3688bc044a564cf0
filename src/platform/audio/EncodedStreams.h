#pragma once

#include <array>
#include <memory>

#include "platform/audio/EncodedStream.h"
#include "platform/audio/StreamFormat.h"

namespace tw {

// The broadcast's encodings of its mix beside the Windows Media one, one EncodedStream per
// StreamFormat, each with its own codec, thread and ring; an encoding nobody wants costs
// nothing but a flag test per block.
//
// Thread contract: as EncodedStream's; Begin, Push and End (the engine thread) go to every one.
class EncodedStreams {
 public:
  EncodedStreams();

  EncodedStream& At(StreamFormat f) { return *streams_[IndexOf(f)]; }
  const EncodedStream& At(StreamFormat f) const { return *streams_[IndexOf(f)]; }

  void Begin(AudioFormat format, bool waitForRoom);
  void Push(const float* interleaved, int frames);
  void End();

 private:
  std::array<std::unique_ptr<EncodedStream>, kStreamFormats.size()> streams_;
};

}  // namespace tw
