/*
 * Deleters that let unique_ptr release FFmpeg handles, each with the matching FFmpeg call; those
 * taking a pointer's address null only the local copy.
 */
#include "platform/audio/AvHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace tw {

void AvInputCloser::operator()(AVFormatContext* p) const {
  avformat_close_input(&p);
}
void AvOutputFreer::operator()(AVFormatContext* p) const {
  avformat_free_context(p);
}
void AvCodecFreer::operator()(AVCodecContext* p) const {
  avcodec_free_context(&p);
}
void AvFrameFreer::operator()(AVFrame* p) const {
  av_frame_free(&p);
}
void AvPacketFreer::operator()(AVPacket* p) const {
  av_packet_free(&p);
}
void SwrFreer::operator()(SwrContext* p) const {
  swr_free(&p);
}
// avio_context_free leaves the buffer alone, so it is freed first, through the context because
// FFmpeg may have replaced the original one.
void AvIoFreer::operator()(AVIOContext* p) const {
  if (p != nullptr) {
    av_freep(&p->buffer);
  }
  avio_context_free(&p);
}

}  // namespace tw
