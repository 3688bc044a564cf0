#include "platform/audio/Mp3Encoder.h"

#include <lame/lame.h>

#include <vector>

#include "platform/audio/LameHandle.h"

using namespace Qt::StringLiterals;

namespace tw {

struct Mp3Encoder::State {
  LamePtr lame;
  int channels = 2;
  std::vector<unsigned char> buffer;
};

Mp3Encoder::Mp3Encoder() = default;
Mp3Encoder::~Mp3Encoder() = default;

Result Mp3Encoder::Open(int sampleRate, int channels, int kbps) {
  state_.reset();
  auto state = std::make_unique<State>();
  if (Result r = LameOpenCbr(sampleRate, channels, kbps, &state->lame); !r) {
    return r;
  }
  lame_t l = state->lame.get();
  lame_set_write_id3tag_automatic(l, 0);
  lame_set_bWriteVbrTag(l, 0);  // a stream has no start to put an Info frame at
  // LAME's quality 5 (the speed of its "fast" presets) keeps a second encoder of a live mix
  // cheap; at 128 kbit/s the difference to its default of 3 is not heard.
  lame_set_quality(l, 5);
  if (lame_init_params(l) < 0) {
    return Result::Fail(u"Failed to init codec"_s);
  }
  state->channels = channels;
  state_ = std::move(state);
  return Result::Ok();
}

Result Mp3Encoder::Encode(const float* interleaved, int frames, QByteArray& out) {
  if (!state_) {
    return Result::Fail(u"The MP3 encoder is not open"_s);
  }
  const int n =
      LameEncodeFloat(state_->lame.get(), state_->channels, interleaved, frames, state_->buffer);
  if (n < 0) {
    return Result::Fail(u"MP3 encoding failed (%1)"_s.arg(n));
  }
  out.append(reinterpret_cast<const char*>(state_->buffer.data()), n);
  return Result::Ok();
}

void Mp3Encoder::Flush(QByteArray& out) {
  if (!state_) {
    return;
  }
  state_->buffer.resize(7200);
  const int n =
      lame_encode_flush(state_->lame.get(), state_->buffer.data(), int(state_->buffer.size()));
  if (n > 0) {
    out.append(reinterpret_cast<const char*>(state_->buffer.data()), n);
  }
  state_.reset();
}

}  // namespace tw
