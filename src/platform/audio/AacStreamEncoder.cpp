/*
 * Turns interleaved float samples into AAC units with ADTS headers. Open builds the codec and one
 * reusable planar frame; Encode fills that frame, across calls if need be, and SendFrame hands it
 * to the codec whenever it is full. Receive then appends the finished units to the caller's
 * buffer, which may be none or several for one call, as the codec holds some back. Flush sends the
 * remainder, drains the codec and closes it, so Open is needed before the next Encode.
 */
#include "platform/audio/AacStreamEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QLoggingCategory>
#include <array>

#include "platform/audio/AvError.h"
#include "platform/audio/AvHandles.h"

Q_LOGGING_CATEGORY(lcAacEncoder, "tw.audio.aac")

using namespace Qt::StringLiterals;

namespace tw {

namespace {

// The sampling-frequency indexes of ADTS (ISO/IEC 14496-3, table 1.18).
constexpr std::array<int, 13> kAdtsRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
// The longest ADTS frame: the 13-bit length field.
constexpr int kMaxAdtsBytes = 8191;

int RateIndex(int sampleRate) {
  for (std::size_t i = 0; i < kAdtsRates.size(); ++i) {
    if (kAdtsRates[i] == sampleRate) {
      return int(i);
    }
  }
  return -1;
}

}  // namespace

struct AacStreamEncoder::State {
  AvCodec codec;
  AvFramePtr frame{av_frame_alloc()};
  AvPacketPtr packet{av_packet_alloc()};
  int channels = 2;
  int sampleRate = 44100;
  int frameSize = 1024;
  int filled = 0;  // samples per channel waiting in frame
  // Counted in samples per channel, which matches the codec's time base of 1/sampleRate.
  qint64 pts = 0;
};

AacStreamEncoder::AacStreamEncoder() = default;
AacStreamEncoder::~AacStreamEncoder() = default;

// The length field counts the 7 header bytes too and is spread over bytes 3 to 5. For 44100 Hz,
// stereo and a payload of 300, the length is 307 and the rate index 4, giving FF F1 50 80 26 7F
// FC. The rate must be one of kAdtsRates and the whole unit at most kMaxAdtsBytes; neither is
// checked here.
QByteArray AacStreamEncoder::AdtsHeader(int sampleRate, int channels, int payloadBytes) {
  const int length = payloadBytes + 7;
  const int index = RateIndex(sampleRate);
  constexpr int kProfileLc = 1;  // the audio object type less one
  QByteArray h(7, '\0');
  h[0] = char(0xFF);
  h[1] = char(0xF1);  // MPEG-4, layer 0, no CRC
  h[2] = char((kProfileLc << 6) | ((index & 0x0F) << 2) | ((channels >> 2) & 0x1));
  h[3] = char(((channels & 0x3) << 6) | ((length >> 11) & 0x3));
  h[4] = char((length >> 3) & 0xFF);
  h[5] = char(((length & 0x7) << 5) | 0x1F);  // buffer fullness 0x7FF: a variable rate
  h[6] = char(0xFC);
  return h;
}

Result AacStreamEncoder::Open(int sampleRate, int channels, int kbps) {
  // Dropped first, so a failed Open leaves the encoder closed; samples still waiting from an
  // earlier session are lost.
  state_.reset();
  if (RateIndex(sampleRate) < 0 || channels < 1 || channels > 2) {
    return Result::Fail(
        u"AAC: %1 Hz with %2 channels cannot be sent"_s.arg(sampleRate).arg(channels));
  }
  auto s = std::make_unique<State>();
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr || !s->frame || !s->packet) {
    return Result::Fail(u"AAC: no encoder"_s);
  }
  s->codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = s->codec.get();
  if (c == nullptr) {
    return Result::Fail(u"AAC: no encoder"_s);
  }
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = sampleRate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->bit_rate = qint64(kbps) * 1000;
  c->profile = FF_PROFILE_AAC_LOW;
  c->time_base = AVRational{1, sampleRate};
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0) {
    return Result::Fail(u"AAC: "_s + AvErrorText(rc));
  }
  s->frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  AVFrame* f = s->frame.get();
  f->format = c->sample_fmt;
  f->nb_samples = s->frameSize;
  f->sample_rate = sampleRate;
  av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
  rc = av_frame_get_buffer(f, 0);
  if (rc < 0) {
    return Result::Fail(u"AAC: "_s + AvErrorText(rc));
  }
  s->channels = channels;
  s->sampleRate = sampleRate;
  state_ = std::move(s);
  return Result::Ok();
}

Result AacStreamEncoder::Encode(const float* interleaved, int frames, QByteArray& out) {
  lastCount_ = 0;
  if (!state_) {
    return Result::Fail(u"The AAC encoder is not open"_s);
  }
  State& s = *state_;
  for (int i = 0; i < frames;) {
    if (s.filled == 0) {
      // The codec may still hold a reference to the buffer sent last; this gives the frame its own
      // copy before new samples overwrite it. A partly filled frame has not been sent, so it needs
      // no check.
      if (const int rc = av_frame_make_writable(s.frame.get()); rc < 0) {
        return Result::Fail(u"AAC: "_s + AvErrorText(rc));
      }
    }
    // Takes what fits in the frame. With 600 of 1024 samples waiting, 1500 new ones are taken as
    // 424, 1024 and 52: two frames are sent and 52 samples wait for the next call.
    const int n = std::min(frames - i, s.frameSize - s.filled);
    for (int ch = 0; ch < s.channels; ++ch) {
      float* plane = reinterpret_cast<float*>(s.frame->data[ch]) + s.filled;
      const float* from = interleaved + std::size_t(i) * std::size_t(s.channels) + std::size_t(ch);
      for (int k = 0; k < n; ++k) {
        plane[k] = from[std::size_t(k) * std::size_t(s.channels)];
      }
    }
    s.filled += n;
    i += n;
    if (s.filled == s.frameSize) {
      if (Result r = SendFrame(false, out); !r) {
        return r;
      }
    }
  }
  return Result::Ok();
}

Result AacStreamEncoder::SendFrame(bool last, QByteArray& out) {
  State& s = *state_;
  // Stays null when no samples wait, so a last call then only drains the codec.
  AVFrame* f = nullptr;
  if (s.filled > 0) {
    f = s.frame.get();
    f->nb_samples = s.filled;
    f->pts = s.pts;
    s.pts += s.filled;
  }
  s.filled = 0;
  int rc = 0;
  if (f != nullptr) {
    rc = avcodec_send_frame(s.codec.get(), f);
    // Back to full size after a short last frame, as the frame's sample count also sets how much a
    // later copy of it allocates.
    f->nb_samples = s.frameSize;
  }
  if (rc >= 0 && last) {
    rc = avcodec_send_frame(s.codec.get(), nullptr);
  }
  if (rc < 0) {
    return Result::Fail(u"AAC: "_s + AvErrorText(rc));
  }
  Receive(out);
  return Result::Ok();
}

void AacStreamEncoder::Receive(QByteArray& out) {
  State& s = *state_;
  // A negative result ends the loop, as when the codec wants more input or is drained.
  while (avcodec_receive_packet(s.codec.get(), s.packet.get()) >= 0) {
    const int size = s.packet->size;
    // The header's length field has 13 bits, so a payload above 8184 bytes is left out of the
    // stream.
    if (size > 0 && size + 7 <= kMaxAdtsBytes) {
      out.append(AdtsHeader(s.sampleRate, s.channels, size));
      out.append(reinterpret_cast<const char*>(s.packet->data), size);
      ++lastCount_;
    }
    av_packet_unref(s.packet.get());
  }
}

void AacStreamEncoder::Flush(QByteArray& out) {
  lastCount_ = 0;
  if (!state_) {
    return;
  }
  // There is no result to return, so a failure is logged and the encoder is closed all the same.
  if (Result r = SendFrame(true, out); !r) {
    qCWarning(lcAacEncoder) << r.error();
  }
  state_.reset();
}

}  // namespace tw
