/*
 * Encodes interleaved float frames to WMA in an ASF stream and hands its packets to a sink. Write
 * spreads the samples over channel planes until a codec frame is full, EncodeFrame sends that
 * frame, and Drain muxes what the codec gives back. The muxer's bytes pass through WriteCallback
 * to the splitter, and from there through PaddedSink to the caller's sink. Open must succeed
 * before anything is written, and after Finish both Write and Retitle fail. The sink is held by
 * reference, so it must outlive its use here.
 */
#include "platform/audio/WmaEncoder.h"

#include <QLoggingCategory>
#include <algorithm>

#include "platform/audio/AsfHeaderPadding.h"
#include "platform/audio/AsfPacketSplitter.h"
#include "platform/audio/AvError.h"
#include "platform/audio/AvHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEncoder, "tw.audio.encoder")

namespace tw {
namespace {

constexpr int kIoBufferSize = 32768;

// The muxer's settings and the attributes it writes; the same for a session's header and
// every header rebuilt for it, so they differ only in their attributes.
void SetUpMuxer(AVFormatContext* out, const StreamAttributes& attributes) {
  av_opt_set_int(out->priv_data, "packet_size", WmaEncoder::kPacketSize, 0);
  // No encoder version in the header: the header is the same for the same settings.
  out->flags |= AVFMT_FLAG_BITEXACT;
  const std::pair<const char*, const QString*> tags[] = {
      {"title", &attributes.title},       {"artist", &attributes.artist},
      {"album", &attributes.album},       {"genre", &attributes.genre},
      {"WM/Year", &attributes.year},      {"track", &attributes.track},
      {"copyright", &attributes.comment},
  };
  for (const auto& [key, value] : tags) {
    if (!value->isEmpty()) {
      // The value is cut in UTF-16 units before the conversion, so its UTF-8 form may be longer
      // than the limit in bytes. With flags 0 the dictionary copies the text, which lets the
      // temporary go.
      av_dict_set(&out->metadata, key,
                  value->left(WmaEncoder::kMaxAttributeLength).toUtf8().constData(), 0);
    }
  }
}

int AppendCallback(void* self, uint8_t* data, int size) {
  static_cast<QByteArray*>(self)->append(reinterpret_cast<const char*>(data), size);
  return size;
}

// The header a muxer set up as the session's writes for the codec and these attributes (the
// Header Object and the Data Object's start), or empty when it cannot be made.
QByteArray MuxHeader(const AVCodecContext* codec, const StreamAttributes& attributes) {
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "asf", nullptr) < 0) {
    return {};
  }
  AvOutput out(raw);
  AVStream* st = avformat_new_stream(raw, nullptr);
  if (st == nullptr || avcodec_parameters_from_context(st->codecpar, codec) < 0) {
    return {};
  }
  st->time_base = codec->time_base;
  SetUpMuxer(raw, attributes);
  QByteArray written;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  AvIo io(
      avio_alloc_context(buffer, kIoBufferSize, 1, &written, nullptr, &AppendCallback, nullptr));
  // The I/O context owns the buffer only once it exists; until then it has to be freed by hand.
  if (!io) {
    av_free(buffer);
    return {};
  }
  // Marks the output as a live stream, so the muxer does not count on going back to patch sizes
  // into the header.
  io->seekable = 0;
  raw->pb = io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_write_header(raw, nullptr) < 0) {
    return {};
  }
  avio_flush(raw->pb);
  out.reset();  // the muxer before its I/O
  // An ASF object opens with a 16-byte identifier and an 8-byte size, so anything shorter cannot
  // hold the Header Object's length.
  if (written.size() < 24) {
    return {};
  }
  quint64 objectBytes = 0;
  // The size is little-endian, hence the walk from the highest byte down: 2C 01 followed by six
  // zero bytes gives 0x012C = 300.
  for (int i = 7; i >= 0; --i) {
    objectBytes = (objectBytes << 8) | quint8(written[16 + i]);
  }
  const quint64 bytes = objectBytes + AsfPacketSplitter::kDataObjectStart;
  return bytes <= quint64(written.size()) ? written.left(qsizetype(bytes)) : QByteArray();
}

}  // namespace

// Stands between the splitter and the encoder's sink: the session's header goes out at the
// session's fixed length.
class WmaEncoder::PaddedSink : public AsfStreamSink {
 public:
  PaddedSink(AsfStreamSink& out, int headerBytes) : out_(out), headerBytes_(headerBytes) {}
  void StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) override {
    const QByteArray padded = AsfHeaderPadding::Pad(header, headerBytes_);
    if (padded.isEmpty()) {
      // Not what the muxer was measured to write: the session goes on with this header, and
      // no other title fits it.
      qCWarning(lcEncoder) << "session header of" << header.size() << "bytes, not padded";
      headerBytes_ = 0;
    }
    out_.StartSession(padded.isEmpty() ? header : padded, packetSize, bitsPerSecond);
  }
  void Packet(const QByteArray& packet, qint64 sendTimeMs) override {
    out_.Packet(packet, sendTimeMs);
  }
  void EndSession() override { out_.EndSession(); }
  void Header(const QByteArray& header) override { out_.Header(header); }
  int HeaderBytes() const { return headerBytes_; }

 private:
  AsfStreamSink& out_;
  int headerBytes_;
};

// All the state of one session. It lives on the heap because the I/O context keeps its address for
// WriteCallback, and that address must not change when Open hands the object over to impl_.
struct WmaEncoder::Impl {
  // Declared before the muxer: the muxer must go first, then its I/O.
  AvIo io;
  AvOutput muxer;
  AvCodec codec;
  AvFramePtr frame{av_frame_alloc()};
  AvPacketPtr packet{av_packet_alloc()};
  std::unique_ptr<PaddedSink> sink;
  // Declared after the sink it refers to, so it is destroyed first.
  std::unique_ptr<AsfPacketSplitter> splitter;
  StreamAttributes attributes;
  // The first-hand error from the splitter. The callback can return only a number through the
  // muxer, so callers check this as well as the muxer's result.
  Result ioResult = Result::Ok();
  AudioFormat format;
  int frameSize = 0;
  int filled = 0;  // frames buffered in `frame`
  // Counted in samples per channel, as the codec's time base is one over the sample rate.
  int64_t pts = 0;
  bool finished = false;
};

WmaEncoder::WmaEncoder() = default;
WmaEncoder::~WmaEncoder() = default;

QStringList WmaEncoder::InstalledCodecs() {
  QStringList names;
  void* it = nullptr;
  while (const AVCodec* c = av_codec_iterate(&it)) {
    if (av_codec_is_encoder(c) && c->type == AVMEDIA_TYPE_AUDIO &&
        QByteArray(c->name).startsWith("wma")) {
      names << QString::fromUtf8(c->long_name ? c->long_name : c->name);
    }
  }
  return names;
}

// The muxer's output, called whenever its I/O buffer is flushed or full. On failure it stores the
// splitter's result for the caller and gives the muxer a plain I/O error.
int WmaEncoder::WriteCallback(void* self, uint8_t* data, int size) {
  auto* impl = static_cast<Impl*>(self);
  Result r = impl->splitter->Write(reinterpret_cast<const char*>(data), size);
  if (!r) {
    impl->ioResult = r;
    return AVERROR(EIO);
  }
  return size;
}

// Builds the whole session in a local object and moves it to impl_ only at the end, so a failure
// at any step leaves the encoder closed and frees what was made. A session already open is dropped
// first, even if the new one then fails.
Result WmaEncoder::Open(AudioFormat format, const WmaFormat& chosen,
                        const StreamAttributes& attributes, AsfStreamSink& sink) {
  impl_.reset();
  RouteFfmpegLog();
  auto d = std::make_unique<Impl>();
  // The log gets the step and the library's reason, while the caller gets the same message for
  // every failure.
  auto fail = [&](const char* what, int rc) {
    qCWarning(lcEncoder) << what << AvErrorText(rc);
    return Result::Fail(QString::fromUtf16(kInitFailed));
  };
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (codec == nullptr || !d->frame || !d->packet) {
    return fail("no wmav2 encoder", AVERROR_ENCODER_NOT_FOUND);
  }
  AVFormatContext* out = nullptr;
  int rc = avformat_alloc_output_context2(&out, nullptr, "asf", nullptr);
  if (rc < 0) {
    return fail("no asf muxer", rc);
  }
  d->muxer.reset(out);
  d->codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = d->codec.get();
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = format.sampleRate;
  av_channel_layout_default(&c->ch_layout, format.channels);
  c->bit_rate = chosen.bitsPerSecond;
  c->time_base = AVRational{1, format.sampleRate};
  // Has to be set before the codec is opened: the container wants the codec's setup data in its
  // header, not in the packets.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) {
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0) {
    return fail("wmav2:", rc);
  }
  // The codec's own frame length; the fallback keeps the buffer and the loop in Write from working
  // with zero frames.
  d->frameSize = c->frame_size > 0 ? c->frame_size : 2048;
  AVFrame* f = d->frame.get();
  f->format = c->sample_fmt;
  f->nb_samples = d->frameSize;
  f->sample_rate = c->sample_rate;
  av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
  rc = av_frame_get_buffer(f, 0);
  if (rc < 0) {
    return fail("frame:", rc);
  }

  AVStream* st = avformat_new_stream(out, nullptr);
  if (st == nullptr) {
    return fail("stream:", AVERROR(ENOMEM));
  }
  st->time_base = c->time_base;
  rc = avcodec_parameters_from_context(st->codecpar, c);
  if (rc < 0) {
    return fail("parameters:", rc);
  }
  SetUpMuxer(out, attributes);
  // Every header of the session has the length of one whose Track attribute is as long as it
  // may be (and a Padding Object at the least), so another title fits in the same bytes.
  StreamAttributes widest = attributes;
  widest.track = QString(kMaxAttributeLength, u'x');
  const QByteArray widestHeader = MuxHeader(c, widest);
  if (widestHeader.isEmpty()) {
    return fail("header size:", AVERROR(EINVAL));
  }
  d->attributes = attributes;
  d->sink =
      std::make_unique<PaddedSink>(sink, int(widestHeader.size()) + AsfHeaderPadding::kMinBytes);
  // The splitter has to cut at the same packet size that SetUpMuxer gave the muxer, or its packets
  // would not match the muxer's.
  d->splitter = std::make_unique<AsfPacketSplitter>(*d->sink, kPacketSize, chosen.bitsPerSecond);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  d->io.reset(avio_alloc_context(buffer, kIoBufferSize, 1, d.get(), nullptr,
                                 &WmaEncoder::WriteCallback, nullptr));
  if (!d->io) {
    av_free(buffer);
    return fail("io:", AVERROR(ENOMEM));
  }
  d->io->seekable = 0;
  out->pb = d->io.get();
  out->flags |= AVFMT_FLAG_CUSTOM_IO;
  rc = avformat_write_header(out, nullptr);
  if (rc >= 0) {
    // Pushes the header out of the I/O buffer now, so that HeaderSent and ioResult below tell what
    // really happened to it.
    avio_flush(out->pb);
  }
  if (rc < 0 || !d->ioResult || !d->splitter->HeaderSent()) {
    return fail("header:", rc);
  }
  d->format = format;
  impl_ = std::move(d);
  return Result::Ok();
}

// Gives the sink a new header for the running session. A second, short-lived muxer writes it, so
// the one carrying the audio is not disturbed, and it is padded to the session's header length.
// The new attributes are stored only once the header exists, so a title that failed is tried again
// on the next call instead of being taken for the current one.
Result WmaEncoder::Retitle(const QString& track) {
  if (!impl_ || impl_->finished) {
    return Result::Fail(QString::fromUtf16(kOutputError));
  }
  Impl& d = *impl_;
  if (track == d.attributes.track) {
    return Result::Ok();
  }
  StreamAttributes attributes = d.attributes;
  attributes.track = track;
  const QByteArray header =
      AsfHeaderPadding::Pad(MuxHeader(d.codec.get(), attributes), d.sink->HeaderBytes());
  if (header.isEmpty()) {
    qCWarning(lcEncoder) << "no header for the title" << track.left(80);
    return Result::Fail(QString::fromUtf16(kOutputError));
  }
  d.attributes = attributes;
  d.sink->Header(header);
  return Result::Ok();
}

// Moves every packet the codec has ready into the muxer. It needs an open session, which its
// callers have checked.
Result WmaEncoder::Drain() {
  Impl& d = *impl_;
  AVStream* st = d.muxer->streams[0];
  while (true) {
    int rc = avcodec_receive_packet(d.codec.get(), d.packet.get());
    // Both are normal ends: the codec wants more input, or it has been flushed and is empty.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
      return Result::Ok();
    }
    if (rc < 0) {
      qCWarning(lcEncoder) << "encode:" << AvErrorText(rc);
      return Result::Fail(QString::fromUtf16(kOutputError));
    }
    // The muxer may have replaced the stream's time base when it wrote the header. With a base of
    // 1/1000, sample 2048 at 44100 Hz becomes 46.
    av_packet_rescale_ts(d.packet.get(), d.codec->time_base, st->time_base);
    d.packet->stream_index = 0;
    rc = av_write_frame(d.muxer.get(), d.packet.get());
    av_packet_unref(d.packet.get());
    // A completed data packet goes to the sink now, not when the I/O buffer fills.
    avio_flush(d.muxer->pb);
    if (rc < 0 || !d.ioResult) {
      qCWarning(lcEncoder) << "mux:" << AvErrorText(rc) << d.ioResult.error();
      return Result::Fail(QString::fromUtf16(kOutputError));
    }
  }
}

// Sends the frame buffer to the codec and drains the result. The whole buffer counts as sound, so
// the caller must have filled it, with silence if need be. `flush` marks the last frame, after
// which the buffer is not written again.
Result WmaEncoder::EncodeFrame(bool flush) {
  Impl& d = *impl_;
  AVFrame* f = d.frame.get();
  f->pts = d.pts;
  d.pts += d.frameSize;
  d.filled = 0;
  int rc = avcodec_send_frame(d.codec.get(), f);
  if (rc < 0) {
    qCWarning(lcEncoder) << "encode:" << AvErrorText(rc);
    return Result::Fail(QString::fromUtf16(kOutputError));
  }
  Result r = Drain();
  if (r && !flush) {
    // The codec may still hold a reference to these samples. This gives the next Write a buffer of
    // its own, copying if needed, so it cannot overwrite sound still in use.
    rc = av_frame_make_writable(f);
    if (rc < 0) {
      return Result::Fail(QString::fromUtf16(kOutputError));
    }
  }
  return r;
}

// Takes any number of frames, laid out in the channel count given to Open. What does not fill a
// codec frame waits in the buffer for the next call or for Finish.
Result WmaEncoder::Write(const float* interleaved, int frames) {
  if (!impl_ || impl_->finished) {
    return Result::Fail(QString::fromUtf16(kOutputError));
  }
  Impl& d = *impl_;
  const int ch = d.format.channels;
  int pos = 0;
  while (pos < frames) {
    // With a frame size of 2048 and 1500 frames buffered, a block of 1000 gives 548 to complete
    // this frame and leaves 452 to begin the next.
    const int n = std::min(frames - pos, d.frameSize - d.filled);
    const float* from = interleaved + size_t(pos) * ch;
    if (ch == 2) {
      // The stream's usual stereo in one pass over the block, which the compiler turns into
      // vector shuffles; the general loop below strides by a count it cannot know.
      float* left = reinterpret_cast<float*>(d.frame->extended_data[0]) + d.filled;
      float* right = reinterpret_cast<float*>(d.frame->extended_data[1]) + d.filled;
      for (int i = 0; i < n; ++i) {
        left[i] = from[2 * i];
        right[i] = from[2 * i + 1];
      }
    } else {
      for (int c = 0; c < ch; ++c) {
        float* plane = reinterpret_cast<float*>(d.frame->extended_data[c]) + d.filled;
        for (int i = 0; i < n; ++i) {
          plane[i] = from[size_t(i) * ch + size_t(c)];
        }
      }
    }
    d.filled += n;
    pos += n;
    if (d.filled == d.frameSize) {
      Result r = EncodeFrame(false);
      if (!r) {
        return r;
      }
    }
  }
  return Result::Ok();
}

// Ends the session: completes the last frame, empties the codec, then writes the trailer. Calling
// it again, or with nothing open, does nothing and succeeds.
Result WmaEncoder::Finish() {
  if (!impl_ || impl_->finished) {
    return Result::Ok();
  }
  Impl& d = *impl_;
  // Set before any work, so a session whose ending fails is closed all the same.
  d.finished = true;
  Result r = Result::Ok();
  if (d.filled > 0) {
    // The codec takes whole frames only: the last one is completed with silence.
    for (int c = 0; c < d.format.channels; ++c) {
      float* plane = reinterpret_cast<float*>(d.frame->extended_data[c]);
      std::fill(plane + d.filled, plane + d.frameSize, 0.0f);
    }
    r = EncodeFrame(true);
  }
  if (r) {
    // A null frame tells the codec that no more input comes, so Drain receives the packets it was
    // holding back and stops at the end of its stream.
    avcodec_send_frame(d.codec.get(), nullptr);
    r = Drain();
  }
  // The trailer's bytes come through the same callback as the data packets, so the splitter has to
  // be told before they arrive. This and the splitter's Finish run even after an encoding error.
  d.splitter->BeginTrailer();
  const int rc = av_write_trailer(d.muxer.get());
  // An earlier error is kept; the trailer's own counts only if all went well before it.
  if (r && (rc < 0 || !d.ioResult)) {
    r = Result::Fail(QString::fromUtf16(kOutputError));
  }
  d.splitter->Finish();
  return r;
}

}  // namespace tw
