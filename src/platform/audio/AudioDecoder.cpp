#include "platform/audio/AudioDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/AvError.h"
#include "platform/audio/AvHandles.h"
#include "platform/system/LocalPath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// FFmpeg's demuxer of each container that can be named.
const AVInputFormat* DemuxerOf(AudioContainer container) {
  switch (container) {
    case AudioContainer::Mp3:
      return av_find_input_format("mp3");
    case AudioContainer::Wav:
      return av_find_input_format("wav");
    case AudioContainer::Wma:
      return av_find_input_format("asf");
    case AudioContainer::Ogg:
      return av_find_input_format("ogg");
    case AudioContainer::Flac:
      return av_find_input_format("flac");
    case AudioContainer::Aac:
      return av_find_input_format("aac");
    case AudioContainer::Probe:
      break;
  }
  return nullptr;
}

// A file shorter than its header says by more than this has lost its end: a fifth of a second
// plus 1% stays clear of the encoder delay and padding that lossy decoders trim or keep.
constexpr double kShortfallSeconds = 0.2;
// With a stated 200 s the tolerance is 0.2 + 2.0 = 2.2 s: a file ending at 198 s passes, one
// ending at 197 s is reported.
constexpr double kShortfallShare = 0.01;

// Whether frames of this format reach the caller without the converter: the same rate and
// the same one or two channels in their usual order, in a sample format Interleave takes.
bool Direct(const AVChannelLayout& in, AVSampleFormat format, int inRate, AudioFormat out) {
  AVChannelLayout usual{};
  av_channel_layout_default(&usual, in.nb_channels);
  const bool sameLayout = av_channel_layout_compare(&in, &usual) == 0;
  av_channel_layout_uninit(&usual);
  const bool taken = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP ||
                     format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P;
  return sameLayout && taken && inRate == out.sampleRate && in.nb_channels == out.channels &&
         out.channels <= 2;
}

// One decoded frame as interleaved floats, the samples the converter would give: a copy for
// floats, 16-bit samples scaled by 1/32768 as it scales them.
void Interleave(const AVFrame* f, int channels, float* to) {
  const size_t n = size_t(f->nb_samples);
  const size_t ch = size_t(channels);
  constexpr float kS16 = 1.0f / 32768.0f;
  switch (f->format) {
    case AV_SAMPLE_FMT_FLT:
      std::memcpy(to, f->extended_data[0], n * ch * sizeof(float));
      break;
    case AV_SAMPLE_FMT_S16: {
      const auto* s = reinterpret_cast<const int16_t*>(f->extended_data[0]);
      for (size_t i = 0; i < n * ch; ++i) {
        to[i] = float(s[i]) * kS16;
      }
      break;
    }
    case AV_SAMPLE_FMT_FLTP:
      if (ch == 2) {
        const auto* l = reinterpret_cast<const float*>(f->extended_data[0]);
        const auto* r = reinterpret_cast<const float*>(f->extended_data[1]);
        for (size_t i = 0; i < n; ++i) {
          to[2 * i] = l[i];
          to[2 * i + 1] = r[i];
        }
      } else {
        std::memcpy(to, f->extended_data[0], n * sizeof(float));
      }
      break;
    case AV_SAMPLE_FMT_S16P:
      for (size_t c = 0; c < ch; ++c) {
        const auto* s = reinterpret_cast<const int16_t*>(f->extended_data[c]);
        for (size_t i = 0; i < n; ++i) {
          to[i * ch + c] = float(s[i]) * kS16;
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// What FFmpeg's blocking network calls ask, over and over, while they wait: give up?
struct AvInterrupt {
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::milliseconds maxWait{0};
  std::chrono::steady_clock::time_point deadline;

  static int Check(void* self) {
    auto* me = static_cast<AvInterrupt*>(self);
    if (me->cancel != nullptr && me->cancel->load()) {
      return 1;
    }
    return std::chrono::steady_clock::now() > me->deadline ? 1 : 0;
  }
  void Rearm() { deadline = std::chrono::steady_clock::now() + maxWait; }
};

// The buffer FFmpeg reads a reader's bytes through, in one piece.
constexpr int kReaderBufferBytes = 16 * 1024;

struct AudioDecoder::Impl {
  std::unique_ptr<AvInterrupt> interrupt;  // before the input that calls it
  ByteReader reader;                       // before the I/O context that calls it
  AvIo io;                                 // a reader's: outlives the input that reads it
  AvInput input;
  AvCodec codec;
  SwrPtr swr;
  AvPacketPtr packet{av_packet_alloc()};
  AvFramePtr frame{av_frame_alloc()};
  int stream = -1;
  bool decoderDrained = false;  // the decoder was sent its end
  bool swrDrained = false;
  // Frames go to the caller without the converter (see Direct); they come in this format.
  bool direct = false;
  int directFormat = AV_SAMPLE_FMT_NONE;
  bool titleTaken = false;  // TakeStreamTitle has looked once
};

AudioDecoder::AudioDecoder() = default;
AudioDecoder::~AudioDecoder() = default;

// MonoStereo turns 6 channels into 2 and keeps 1 as 1; a count of 0 still gives 1, so the result
// is never below one.
int AudioDecoder::ChannelsFor(OutputChannels choice, int fileChannels) {
  switch (choice) {
    case OutputChannels::Six:
      return 6;
    case OutputChannels::Eight:
      return 8;
    case OutputChannels::MonoStereo:
      return fileChannels <= 1 ? 1 : 2;
    case OutputChannels::AsFile:
      break;
  }
  return std::max(fileChannels, 1);
}

bool AudioDecoder::IsOpen() const {
  return impl_ != nullptr;
}

// Resets the per-file state too, since Open relies on this to start with zero counters and no
// damage left from the previous file.
void AudioDecoder::Close() {
  impl_.reset();
  pending_.clear();
  pendingPos_ = 0;
  eof_ = false;
  out_ = {};
  file_ = {};
  duration_ = 0;
  durationStated_ = false;
  framesRead_ = 0;
  damage_.clear();
}

Result AudioDecoder::Open(const QString& path, OutputChannels choice, AudioFormat target,
                          AudioContainer container) {
  // The file system's own encoding of the name, the inverse of how Qt read it.
  return OpenInput(LocalPath::Encode(path), path, choice, target, container, nullptr);
}

Result AudioDecoder::OpenStream(const QString& url, OutputChannels choice,
                                std::chrono::milliseconds maxWait,
                                const std::atomic<bool>* cancel) {
  auto interrupt = std::make_unique<AvInterrupt>();
  interrupt->cancel = cancel;
  interrupt->maxWait = maxWait;
  interrupt->Rearm();
  return OpenInput(url.toUtf8(), url, choice, {}, AudioContainer::Probe, std::move(interrupt));
}

Result AudioDecoder::OpenReader(ByteReader read, AudioContainer container, AudioFormat target) {
  return OpenInput(QByteArray(), u"the live stream"_s, OutputChannels::MonoStereo, target,
                   container, nullptr, std::move(read));
}

bool AudioDecoder::TakeStreamTitle(QString* title) {
  if (!impl_) {
    return false;
  }
  AVFormatContext* f = impl_->input.get();
  AVStream* st = f->streams[impl_->stream];
  // The tags read with the stream's head count as a change too, the first time.
  const bool changed = !impl_->titleTaken || (f->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) ||
                       (st->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED);
  impl_->titleTaken = true;
  f->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
  st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
  if (!changed) {
    return false;
  }
  auto tag = [f, st](const char* key) {
    const AVDictionaryEntry* e = av_dict_get(st->metadata, key, nullptr, AV_DICT_IGNORE_SUFFIX);
    if (e == nullptr) {
      e = av_dict_get(f->metadata, key, nullptr, AV_DICT_IGNORE_SUFFIX);
    }
    return e == nullptr ? QString() : QString::fromUtf8(e->value).trimmed();
  };
  const QString artist = tag("artist");
  const QString name = tag("title");
  if (artist.isEmpty() && name.isEmpty()) {
    return false;
  }
  *title = artist.isEmpty() ? name : (name.isEmpty() ? artist : artist + u" - "_s + name);
  return true;
}

Result AudioDecoder::OpenInput(const QByteArray& location, const QString& path,
                               OutputChannels choice, AudioFormat target, AudioContainer container,
                               std::unique_ptr<AvInterrupt> interrupt, ByteReader reader) {
  Close();
  RouteFfmpegLog();
  auto impl = std::make_unique<Impl>();
  if (!impl->packet || !impl->frame) {
    return Result::Fail(u"Out of memory"_s);
  }
  const AVInputFormat* demuxer = DemuxerOf(container);
  if (container != AudioContainer::Probe && demuxer == nullptr) {
    return Result::Fail(u"Cannot open "_s + path + u": this FFmpeg has no reader for it"_s);
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) {
    return Result::Fail(u"Out of memory"_s);
  }
  AVDictionary* options = nullptr;
  if (reader) {
    impl->reader = std::move(reader);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReaderBufferBytes));
    if (buffer != nullptr) {
      impl->io.reset(avio_alloc_context(
          buffer, kReaderBufferBytes, 0, &impl->reader,
          [](void* opaque, uint8_t* to, int size) {
            const int got = (*static_cast<ByteReader*>(opaque))(to, size);
            return got > 0 ? got : (got == 0 ? AVERROR_EOF : AVERROR(EIO));
          },
          nullptr, nullptr));
      if (!impl->io) {
        av_free(buffer);
      }
    }
    if (!impl->io) {
      avformat_free_context(raw);
      return Result::Fail(u"Out of memory"_s);
    }
    impl->io->seekable = 0;
    raw->pb = impl->io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A live stream is heard from its first frames: the format is known from a few of them,
    // and every byte the probe holds back is latency.
    raw->probesize = kReaderBufferBytes * 2;
    raw->max_analyze_duration = AV_TIME_BASE / 2;
  }
  if (interrupt) {
    impl->interrupt = std::move(interrupt);
    raw->interrupt_callback.callback = &AvInterrupt::Check;
    raw->interrupt_callback.opaque = impl->interrupt.get();
    // Each read of the network gives up after the same wait (microseconds).
    av_dict_set_int(&options, "rw_timeout",
                    static_cast<int64_t>(impl->interrupt->maxWait.count()) * 1000, 0);
  }
  int rc = avformat_open_input(&raw, impl->io ? nullptr : location.constData(), demuxer, &options);
  av_dict_free(&options);
  if (rc < 0) {
    return Result::Fail(u"Cannot open "_s + path + u": "_s + AvErrorText(rc));
  }
  impl->input.reset(raw);
  rc = avformat_find_stream_info(raw, nullptr);
  if (rc < 0) {
    return Result::Fail(u"Cannot read "_s + path + u": "_s + AvErrorText(rc));
  }
  const AVCodec* decoder = nullptr;
  rc = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (rc < 0 || decoder == nullptr) {
    return Result::Fail(u"No audio in "_s + path + u": "_s + AvErrorText(rc));
  }
  impl->stream = rc;
  AVStream* st = raw->streams[rc];
  impl->codec.reset(avcodec_alloc_context3(decoder));
  if (!impl->codec) {
    return Result::Fail(u"Out of memory"_s);
  }
  rc = avcodec_parameters_to_context(impl->codec.get(), st->codecpar);
  if (rc >= 0) {
    rc = avcodec_open2(impl->codec.get(), decoder, nullptr);
  }
  if (rc < 0) {
    return Result::Fail(u"Cannot decode "_s + path + u": "_s + AvErrorText(rc));
  }
  AVCodecContext* c = impl->codec.get();
  AVChannelLayout inLayout{};
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c->ch_layout.nb_channels <= 0) {
    av_channel_layout_default(&inLayout, std::max(c->ch_layout.nb_channels, 1));
  } else {
    av_channel_layout_copy(&inLayout, &c->ch_layout);
  }
  file_ = {c->sample_rate, inLayout.nb_channels};
  if (!file_.valid()) {
    av_channel_layout_uninit(&inLayout);
    return Result::Fail(u"Cannot decode "_s + path + u": no sample format"_s);
  }
  out_.sampleRate = target.sampleRate > 0 ? target.sampleRate : file_.sampleRate;
  out_.channels = target.channels > 0 ? target.channels : ChannelsFor(choice, file_.channels);
  if (Direct(inLayout, c->sample_fmt, c->sample_rate, out_)) {
    av_channel_layout_uninit(&inLayout);
    impl->direct = true;
    impl->directFormat = c->sample_fmt;
  } else {
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, out_.channels);
    SwrContext* swr = nullptr;
    rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, out_.sampleRate, &inLayout,
                             c->sample_fmt, c->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    impl->swr.reset(swr);
    if (rc >= 0) {
      rc = swr_init(swr);
    }
    if (rc < 0) {
      return Result::Fail(u"Cannot convert "_s + path + u": "_s + AvErrorText(rc));
    }
  }
  if (raw->duration > 0) {
    duration_ = double(raw->duration) / AV_TIME_BASE;
  } else if (st->duration > 0) {
    duration_ = double(st->duration) * av_q2d(st->time_base);
  }
  durationStated_ = duration_ > 0 && raw->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
  impl_ = std::move(impl);
  return Result::Ok();
}

// Decodes until some converted frames are ready or the file has ended (-1). A direct frame
// that fits in `room` frames is written to `to` (the count returned); any other goes to
// pending_ (0 returned).
int AudioDecoder::Refill(float* to, int room) {
  Impl& d = *impl_;
  AVCodecContext* c = d.codec.get();
  while (true) {
    int rc = avcodec_receive_frame(c, d.frame.get());
    if (rc == 0 && d.direct) {
      const AVFrame* f = d.frame.get();
      const int n = f->nb_samples;
      // A frame in another format than the stream began with cannot be taken as it is.
      const bool usable =
          n > 0 && f->format == d.directFormat && f->ch_layout.nb_channels == out_.channels;
      int given = -1;
      if (usable && n <= room) {
        Interleave(f, out_.channels, to);
        given = n;
      } else if (usable) {
        pending_.resize(size_t(n) * size_t(out_.channels));
        Interleave(f, out_.channels, pending_.data());
        given = 0;
      }
      av_frame_unref(d.frame.get());
      if (given >= 0) {
        return given;
      }
      continue;
    }
    if (rc == 0) {
      const AVFrame* f = d.frame.get();
      const int made = swr_get_out_samples(d.swr.get(), f->nb_samples);
      const size_t base = pending_.size();
      pending_.resize(base + size_t(std::max(made, 0)) * out_.channels);
      uint8_t* dst = reinterpret_cast<uint8_t*>(pending_.data() + base);
      const int got = swr_convert(d.swr.get(), &dst, made,
                                  const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
      pending_.resize(base + size_t(std::max(got, 0)) * out_.channels);
      av_frame_unref(d.frame.get());
      if (got > 0) {
        return 0;
      }
      continue;
    }
    if (rc == AVERROR_EOF) {
      if (!d.swrDrained && d.swr) {
        d.swrDrained = true;
        const int made = swr_get_out_samples(d.swr.get(), 0);
        if (made > 0) {
          const size_t base = pending_.size();
          pending_.resize(base + size_t(made) * out_.channels);
          uint8_t* dst = reinterpret_cast<uint8_t*>(pending_.data() + base);
          const int got = swr_convert(d.swr.get(), &dst, made, nullptr, 0);
          pending_.resize(base + size_t(std::max(got, 0)) * out_.channels);
          if (got > 0) {
            return 0;
          }
        }
      }
      return -1;
    }
    if (rc != AVERROR(EAGAIN)) {
      // A decoder that cannot go on ends the file here.
      NoteDamage(u"cannot decode"_s, rc);
      return -1;
    }
    if (d.decoderDrained) {
      return -1;
    }
    if (d.interrupt) {
      d.interrupt->Rearm();
    }
    rc = av_read_frame(d.input.get(), d.packet.get());
    if (rc < 0) {
      if (rc != AVERROR_EOF) {
        NoteDamage(u"cannot read"_s, rc);
      }
      d.decoderDrained = true;
      avcodec_send_packet(c, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      // A PCM file that ends inside its last sample (a WAV one byte short) ends with a packet
      // the decoder refuses whole: it is sent without that part of a sample.
      const bool pcm =
          c->codec_id >= AV_CODEC_ID_FIRST_AUDIO && c->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
      const int frameBytes = av_get_bits_per_sample(c->codec_id) / 8 * c->ch_layout.nb_channels;
      if (pcm && frameBytes > 0 && d.packet->size > frameBytes) {
        d.packet->size -= d.packet->size % frameBytes;
      }
      // A damaged packet is dropped; the next one decodes again.
      rc = avcodec_send_packet(c, d.packet.get());
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        NoteDamage(u"damaged audio"_s, rc);
      }
    }
    av_packet_unref(d.packet.get());
  }
}

int AudioDecoder::Read(float* out, int frames) {
  if (!impl_ || frames <= 0) {
    return 0;
  }
  const size_t ch = size_t(out_.channels);
  int done = 0;
  while (done < frames) {
    size_t available = (pending_.size() - pendingPos_) / ch;
    if (available == 0) {
      pending_.clear();
      pendingPos_ = 0;
      const int given = eof_ ? -1 : Refill(out + size_t(done) * ch, frames - done);
      if (given < 0) {
        if (!eof_) {
          eof_ = true;
          CheckLength();
        }
        break;
      }
      done += given;
      framesRead_ += given;
      continue;
    }
    const size_t take = std::min(available, size_t(frames - done));
    std::memcpy(out + size_t(done) * ch, pending_.data() + pendingPos_, take * ch * sizeof(float));
    pendingPos_ += take * ch;
    done += int(take);
    framesRead_ += qint64(take);
  }
  return done;
}

// Keeps the first damage only, as later errors are often consequences of it.
void AudioDecoder::NoteDamage(const QString& what, int code) {
  if (damage_.isEmpty()) {
    damage_ = what + u": "_s + AvErrorText(code);
  }
}

void AudioDecoder::CheckLength() {
  if (!durationStated_ || out_.sampleRate <= 0 || !damage_.isEmpty()) {
    return;
  }
  // framesRead_ counts converted frames, so it is divided by the output rate, not the file's.
  // Damage already noted skips this check, since it may itself explain the missing audio.
  const double read = double(framesRead_) / out_.sampleRate;
  if (duration_ - read > kShortfallSeconds + kShortfallShare * duration_) {
    damage_ = u"the file ends at %1 s of the %2 s its header states"_s.arg(read, 0, 'f', 1)
                  .arg(duration_, 0, 'f', 1);
  }
}

}  // namespace tw
