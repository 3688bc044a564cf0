#pragma once

#include <memory>

// Owners of FFmpeg's C handles. The deleters are defined in AvHandles.cpp so that no FFmpeg
// header reaches the files that include this one.
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct AVIOContext;

namespace tw {

struct AvInputCloser {
  void operator()(AVFormatContext* p) const;
};
struct AvOutputFreer {
  void operator()(AVFormatContext* p) const;
};
struct AvCodecFreer {
  void operator()(AVCodecContext* p) const;
};
struct AvFrameFreer {
  void operator()(AVFrame* p) const;
};
struct AvPacketFreer {
  void operator()(AVPacket* p) const;
};
struct SwrFreer {
  void operator()(SwrContext* p) const;
};
// Frees a custom AVIOContext together with its buffer.
struct AvIoFreer {
  void operator()(AVIOContext* p) const;
};

using AvInput = std::unique_ptr<AVFormatContext, AvInputCloser>;
using AvOutput = std::unique_ptr<AVFormatContext, AvOutputFreer>;
using AvCodec = std::unique_ptr<AVCodecContext, AvCodecFreer>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFreer>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using AvIo = std::unique_ptr<AVIOContext, AvIoFreer>;

}  // namespace tw
