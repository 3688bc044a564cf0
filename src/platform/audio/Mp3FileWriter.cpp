#include "platform/audio/Mp3FileWriter.h"

#include <fcntl.h>
#include <lame/lame.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/audio/LameHandle.h"
#include "platform/system/LocalPath.h"
#include "platform/text/WriteAll.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The highest bitrate each MPEG version takes: MPEG-1 (32, 44.1, 48 kHz) up to 320 kbit/s,
// MPEG-2 (16, 22.05, 24 kHz) up to 160, MPEG-2.5 (8, 11.025, 12 kHz) up to 64. The lowest
// bitrate offered, 32 kbit/s, every version takes.
struct RateLimit {
  int rate;
  int maxKbps;
};
constexpr RateLimit kRates[] = {{8000, 64},   {11025, 64},  {12000, 64},
                                {16000, 160}, {22050, 160}, {24000, 160},
                                {32000, 320}, {44100, 320}, {48000, 320}};

bool Takes(const RateLimit& r, int kbps) {
  return kbps <= r.maxKbps;
}

bool HasText(const Mp3FileWriter::Tags& t) {
  return !(t.title.isEmpty() && t.artist.isEmpty() && t.album.isEmpty() && t.year.isEmpty() &&
           t.comment.isEmpty());
}

}  // namespace

// Written through the descriptor itself: a buffered file loses the reason of a short write on
// a full disk ("Unknown error").
struct Mp3FileWriter::State {
  LamePtr lame;
  QString path;
  int fd = -1;
  int channels = 2;
  qint64 infoFrameAt = 0;  // where the audio, and so LAME's Info frame, begins
  std::vector<unsigned char> buffer;

  ~State() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  Result Put(int n) const {
    const Result written =
        WriteAll(fd, QByteArrayView(reinterpret_cast<const char*>(buffer.data()), n));
    return written ? written : Result::Fail(path + u": "_s + written.error());
  }
};

int Mp3FileWriter::SampleRateFor(int sampleRate, int kbps) {
  if (sampleRate <= 0) {
    return 44100;
  }
  for (const RateLimit& r : kRates) {
    if (r.rate == sampleRate && Takes(r, kbps)) {
      return sampleRate;
    }
  }
  // Up to the nearest rate above that takes the bitrate, of the same family first (11.025 to
  // 22.05 or 44.1 kHz); above 48 kHz, down to the rate of the same family (88.2 and 176.4 kHz
  // to 44.1, the rest to 48).
  if (sampleRate < 48000) {
    for (const bool sameFamily : {true, false}) {
      for (const RateLimit& r : kRates) {
        if (r.rate > sampleRate && Takes(r, kbps) && (!sameFamily || r.rate % sampleRate == 0)) {
          return r.rate;
        }
      }
    }
  }
  return sampleRate % 11025 == 0 ? 44100 : 48000;
}

Mp3FileWriter::Mp3FileWriter() = default;
Mp3FileWriter::~Mp3FileWriter() {
  if (state_) {
    Close();
  }
}

Result Mp3FileWriter::Open(const QString& path, int sampleRate, int channels, int kbps,
                           const Tags& tags, const Options& options) {
  auto state = std::make_unique<State>();
  if (Result r = LameOpenCbr(sampleRate, channels, kbps, &state->lame); !r) {
    return r;
  }
  lame_t l = state->lame.get();
  lame_set_disable_reservoir(l, options.bitReservoir ? 0 : 1);
  if (options.quality >= 0) {
    lame_set_quality(l, options.quality);
  }
  // The tag is written here, ahead of the audio, so the Info frame's place is known.
  lame_set_write_id3tag_automatic(l, 0);
  lame_set_bWriteVbrTag(l, 1);
  if (HasText(tags)) {
    id3tag_init(l);
    id3tag_v2_only(l);
    // LAME's tag calls take 8-bit text; the station's own demo tags are written as Latin-1
    // here, richer tags go through the tag writer afterwards.
    id3tag_set_title(l, tags.title.toLatin1().constData());
    id3tag_set_artist(l, tags.artist.toLatin1().constData());
    id3tag_set_album(l, tags.album.toLatin1().constData());
    id3tag_set_year(l, tags.year.toLatin1().constData());
    id3tag_set_comment(l, tags.comment.toLatin1().constData());
  }
  if (lame_init_params(l) < 0) {
    return Result::Fail(u"Failed to init codec"_s);
  }
  state->path = path;
  const int exclusive = options.newFileOnly ? O_EXCL : 0;
  state->fd = ::open(LocalPath::Encode(path).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | exclusive, 0644);
  if (state->fd < 0) {
    return Result::Fail(path + u": "_s + SystemReason(errno));
  }
  if (HasText(tags)) {
    const size_t size = lame_get_id3v2_tag(l, nullptr, 0);
    state->buffer.resize(size);
    if (size > 0) {
      if (lame_get_id3v2_tag(l, state->buffer.data(), size) != size) {
        return Result::Fail(path + u": the ID3v2 tag cannot be made"_s);
      }
      const Result written = state->Put(int(size));
      if (!written) {
        return written;
      }
    }
    state->infoFrameAt = qint64(size);
  }
  state->channels = channels;
  state_ = std::move(state);
  return Result::Ok();
}

Result Mp3FileWriter::Write(const float* interleaved, int frames) {
  if (!state_) {
    return Result::Fail(u"The MP3 file is not open"_s);
  }
  const int n =
      LameEncodeFloat(state_->lame.get(), state_->channels, interleaved, frames, state_->buffer);
  if (n < 0) {
    return Result::Fail(u"MP3 encoding failed (%1)"_s.arg(n));
  }
  return state_->Put(n);
}

Result Mp3FileWriter::Close() {
  if (!state_) {
    return Result::Ok();
  }
  std::unique_ptr<State> state = std::move(state_);
  state->buffer.resize(7200);
  const int n =
      lame_encode_flush(state->lame.get(), state->buffer.data(), int(state->buffer.size()));
  Result outcome = n > 0 ? state->Put(n) : Result::Ok();
  // The Info frame LAME reserved at the start of the audio, now with the frame count, the
  // delay and the padding.
  const size_t info =
      lame_get_lametag_frame(state->lame.get(), state->buffer.data(), state->buffer.size());
  if (outcome && info > 0 && info <= state->buffer.size()) {
    if (::lseek(state->fd, off_t(state->infoFrameAt), SEEK_SET) < 0) {
      outcome = Result::Fail(state->path + u": "_s + SystemReason(errno));
    } else {
      outcome = state->Put(int(info));
    }
  }
  const int fd = std::exchange(state->fd, -1);
  if (::close(fd) != 0 && outcome) {
    outcome = Result::Fail(state->path + u": "_s + SystemReason(errno));
  }
  return outcome;
}

}  // namespace tw
