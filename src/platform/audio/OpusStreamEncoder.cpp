#include "platform/audio/OpusStreamEncoder.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace tw {

namespace {

constexpr int kFrameSamples = OpusStreamEncoder::kRate / 50;  // 20 ms
// The largest packet libopus is asked to fill: well above 20 ms at the highest bitrate.
constexpr int kMaxPacketBytes = 4000;

struct OpusEncoderDeleter {
  void operator()(OpusEncoder* e) const { opus_encoder_destroy(e); }
};
using OpusEncoderPtr = std::unique_ptr<OpusEncoder, OpusEncoderDeleter>;

// One logical Ogg stream: libogg's state, cleared when it goes.
class OggStream {
 public:
  explicit OggStream(int serial) { ogg_stream_init(&state_, serial); }
  ~OggStream() { ogg_stream_clear(&state_); }
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  void Put(const QByteArray& bytes, bool bos, bool eos, ogg_int64_t granule, ogg_int64_t number) {
    ogg_packet p{};
    p.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    p.bytes = long(bytes.size());
    p.b_o_s = bos ? 1 : 0;
    p.e_o_s = eos ? 1 : 0;
    p.granulepos = granule;
    p.packetno = number;
    ogg_stream_packetin(&state_, &p);
  }
  // The pages that are full (all of them when flush), appended to out; how many.
  int Pages(QByteArray& out, bool flush) {
    ogg_page page;
    int count = 0;
    while ((flush ? ogg_stream_flush(&state_, &page) : ogg_stream_pageout(&state_, &page)) != 0) {
      out.append(reinterpret_cast<const char*>(page.header), page.header_len);
      out.append(reinterpret_cast<const char*>(page.body), page.body_len);
      ++count;
    }
    return count;
  }

 private:
  ogg_stream_state state_;
};

void PutLe16(QByteArray& b, int v) {
  b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void PutLe32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) {
    b.append(char((v >> (8 * i)) & 0xFF));
  }
}

// The UTF-8 of a title cut to at most max bytes, never inside a character.
QByteArray CutUtf8(const QString& text, int max) {
  QByteArray utf8 = text.toUtf8();
  if (utf8.size() <= max) {
    return utf8;
  }
  qsizetype end = max;
  while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80) {
    --end;
  }
  utf8.truncate(end);
  return utf8;
}

}  // namespace

struct OpusStreamEncoder::State {
  OpusEncoderPtr encoder;
  int channels = 2;
  int preSkip = 0;             // the encoder's delay, skipped by the decoder at the first part
  std::vector<float> pending;  // samples of a frame not yet complete, interleaved
  std::vector<unsigned char> packet;
  std::unique_ptr<OggStream> ogg;  // the part under way
  int serial = 0;
  ogg_int64_t granule = 0;  // of the part: its pre-skip plus the samples of its packets
  ogg_int64_t number = 0;   // packets of the part
  QByteArray held;          // the newest packet, given to Ogg once it is known not to be the last
  bool firstPart = true;
};

OpusStreamEncoder::OpusStreamEncoder() = default;
OpusStreamEncoder::~OpusStreamEncoder() = default;

Result OpusStreamEncoder::Open(int sampleRate, int channels, int kbps) {
  state_.reset();
  if (sampleRate != kRate || channels < 1 || channels > 2) {
    return Result::Fail(
        u"Opus: %1 Hz with %2 channels cannot be sent"_s.arg(sampleRate).arg(channels));
  }
  auto s = std::make_unique<State>();
  int error = OPUS_OK;
  s->encoder.reset(opus_encoder_create(kRate, channels, OPUS_APPLICATION_AUDIO, &error));
  if (!s->encoder || error != OPUS_OK) {
    return Result::Fail(u"Opus: "_s + QString::fromUtf8(opus_strerror(error)));
  }
  OpusEncoder* e = s->encoder.get();
  if (opus_encoder_ctl(e, OPUS_SET_BITRATE(kbps * 1000)) != OPUS_OK) {
    return Result::Fail(u"Opus: %1 kbit/s cannot be set"_s.arg(kbps));
  }
  // The highest quality for the bits, as common encoders choose by default: one stereo stream
  // costs a few per cent of a core.
  opus_encoder_ctl(e, OPUS_SET_COMPLEXITY(10));
  opus_int32 lookahead = 0;
  opus_encoder_ctl(e, OPUS_GET_LOOKAHEAD(&lookahead));
  s->preSkip = int(lookahead);
  s->channels = channels;
  s->packet.resize(kMaxPacketBytes);
  std::random_device random;
  s->serial = int(random() & 0x7FFFFFFF);
  state_ = std::move(s);
  return Result::Ok();
}

QByteArray OpusStreamEncoder::BeginPart(const QString& title, QByteArray& out) {
  if (!state_) {
    return QByteArray();
  }
  State& s = *state_;
  EndPart(out);
  s.ogg = std::make_unique<OggStream>(++s.serial);
  s.granule = s.firstPart ? s.preSkip : 0;
  s.number = 0;

  QByteArray head;
  QByteArray id("OpusHead");
  id.append(char(1)).append(char(s.channels));
  PutLe16(id, s.firstPart ? s.preSkip : 0);
  PutLe32(id, quint32(kRate));
  PutLe16(id, 0);      // output gain
  id.append(char(0));  // one stream, the channels in Vorbis order
  s.ogg->Put(id, true, false, 0, s.number++);
  s.ogg->Pages(head, true);  // the identification header is a page of its own

  QByteArray tags("OpusTags");
  const QByteArray vendor(opus_get_version_string());
  PutLe32(tags, quint32(vendor.size()));
  tags.append(vendor);
  const QByteArray text = CutUtf8(title, kMaxTitleBytes);
  if (text.isEmpty()) {
    PutLe32(tags, 0);
  } else {
    PutLe32(tags, 1);
    PutLe32(tags, quint32(text.size() + 6));
    tags.append("TITLE=").append(text);
  }
  s.ogg->Put(tags, false, false, 0, s.number++);
  s.ogg->Pages(head, true);  // and the audio begins on a page of its own
  s.firstPart = false;
  return head;
}

void OpusStreamEncoder::EndPart(QByteArray& out) {
  State& s = *state_;
  if (!s.ogg) {
    return;
  }
  if (!s.held.isEmpty()) {
    s.ogg->Put(s.held, false, true, s.granule, s.number++);
    s.held.clear();
  }
  lastCount_ += s.ogg->Pages(out, true);
  s.ogg.reset();
}

Result OpusStreamEncoder::EncodeFrame(const float* pcm, QByteArray& out) {
  State& s = *state_;
  const opus_int32 n = opus_encode_float(s.encoder.get(), pcm, kFrameSamples, s.packet.data(),
                                         opus_int32(s.packet.size()));
  if (n < 0) {
    return Result::Fail(u"Opus: "_s + QString::fromUtf8(opus_strerror(n)));
  }
  if (!s.ogg) {
    BeginPart(QString(), out);  // a stream always begins with its head
  }
  if (!s.held.isEmpty()) {
    s.ogg->Put(s.held, false, false, s.granule, s.number++);
  }
  s.granule += kFrameSamples;
  s.held = QByteArray(reinterpret_cast<const char*>(s.packet.data()), n);
  return Result::Ok();
}

Result OpusStreamEncoder::Encode(const float* interleaved, int frames, QByteArray& out) {
  lastCount_ = 0;
  if (!state_) {
    return Result::Fail(u"The Opus encoder is not open"_s);
  }
  State& s = *state_;
  const std::size_t frameValues = std::size_t(kFrameSamples) * std::size_t(s.channels);
  s.pending.insert(s.pending.end(), interleaved,
                   interleaved + std::size_t(frames) * std::size_t(s.channels));
  std::size_t at = 0;
  for (; s.pending.size() - at >= frameValues; at += frameValues) {
    if (Result r = EncodeFrame(s.pending.data() + at, out); !r) {
      s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(at + frameValues));
      return r;
    }
  }
  s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(at));
  if (s.ogg) {
    lastCount_ = s.ogg->Pages(out, false);
  }
  return Result::Ok();
}

void OpusStreamEncoder::Flush(QByteArray& out) {
  lastCount_ = 0;
  if (!state_) {
    return;
  }
  State& s = *state_;
  if (!s.pending.empty() && s.ogg) {
    // The last samples, filled up with silence to a whole frame; the last page's position
    // says where they end, so the decoder drops the filling.
    const int padding = kFrameSamples - int(s.pending.size() / std::size_t(s.channels));
    s.pending.resize(std::size_t(kFrameSamples) * std::size_t(s.channels), 0.0f);
    if (EncodeFrame(s.pending.data(), out)) {
      s.granule -= padding;
    }
    s.pending.clear();
  }
  EndPart(out);
  state_.reset();
}

}  // namespace tw
