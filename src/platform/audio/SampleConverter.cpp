/*
 * Wraps one swresample context for a fixed pair of formats. Open must succeed first; it creates
 * swr_ only when the formats differ, and Convert copies the samples when there is none.
 */
#include "platform/audio/SampleConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "platform/audio/AvError.h"

using namespace Qt::StringLiterals;

namespace tw {

Result SampleConverter::Open(AudioFormat from, AudioFormat to) {
  // A context from an earlier Open must go, or equal formats would still be converted.
  swr_.reset();
  from_ = from;
  to_ = to;
  if (!from.valid() || !to.valid()) {
    return Result::Fail(u"No sample format"_s);
  }
  if (from == to) {
    return Result::Ok();
  }
  AVChannelLayout in{};
  AVChannelLayout out{};
  av_channel_layout_default(&in, from.channels);
  av_channel_layout_default(&out, to.channels);
  SwrContext* swr = nullptr;
  int rc = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, to.sampleRate, &in, AV_SAMPLE_FMT_FLT,
                               from.sampleRate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  swr_.reset(swr);
  if (rc >= 0) {
    rc = swr_init(swr);
  }
  if (rc < 0) {
    swr_.reset();
    return Result::Fail(u"Cannot convert the samples: "_s + AvErrorText(rc));
  }
  return Result::Ok();
}

int SampleConverter::Convert(const float* in, int frames, std::vector<float>& out) {
  if (!swr_) {
    out.assign(in, in + size_t(std::max(frames, 0)) * size_t(from_.channels));
    return frames;
  }
  // An upper bound that includes samples held back from earlier calls, so the frames returned vary
  // from call to call; out is trimmed to the real number afterwards.
  const int room = swr_get_out_samples(swr_.get(), frames);
  if (room <= 0) {
    out.clear();
    return 0;
  }
  out.resize(size_t(room) * size_t(to_.channels));
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  const auto* src = reinterpret_cast<const uint8_t*>(in);
  const int made = swr_convert(swr_.get(), &dst, room, &src, frames);
  // A conversion error is negative and comes back as zero frames with out empty.
  const int got = std::max(made, 0);
  out.resize(size_t(got) * size_t(to_.channels));
  return got;
}

}  // namespace tw
