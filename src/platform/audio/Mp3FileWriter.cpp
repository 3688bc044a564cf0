#include "platform/audio/Mp3FileWriter.h"

#include <fcntl.h>
#include <lame/lame.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/text/WriteAll.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

struct LameDeleter {
  void operator()(lame_t lame) const { lame_close(lame); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameDeleter>;

// LAME's own worst case for the output of one call: 1.25 * samples + 7200 bytes.
size_t OutputBound(int frames) {
  return size_t(frames) * 5 / 4 + 7200;
}

}  // namespace

// Written through the descriptor itself: a buffered file loses the reason of a short write on
// a full disk ("Unknown error").
struct Mp3FileWriter::State {
  LamePtr lame;
  QString path;
  int fd = -1;
  int channels = 2;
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

Mp3FileWriter::Mp3FileWriter() = default;
Mp3FileWriter::~Mp3FileWriter() {
  if (state_) {
    Close();
  }
}

Result Mp3FileWriter::Open(const QString& path, int sampleRate, int channels, int kbps,
                           const Tags& tags) {
  if (channels < 1 || channels > 2 || kbps < 32 || kbps > 320 || sampleRate <= 0) {
    return Result::Fail(u"Unsupported MP3 format"_s);
  }
  auto state = std::make_unique<State>();
  state->lame.reset(lame_init());
  if (!state->lame) {
    return Result::Fail(u"The MP3 encoder cannot start"_s);
  }
  lame_t l = state->lame.get();
  lame_set_in_samplerate(l, sampleRate);
  lame_set_num_channels(l, channels);
  lame_set_mode(l, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(l, kbps);
  lame_set_VBR(l, vbr_off);
  lame_set_quality(l, 5);
  id3tag_init(l);
  id3tag_add_v2(l);
  // LAME's tag calls take 8-bit text; the station's own demo and conversion tags are
  // written as Latin-1 here, richer tags go through the tag writer afterwards.
  id3tag_set_title(l, tags.title.toLatin1().constData());
  id3tag_set_artist(l, tags.artist.toLatin1().constData());
  id3tag_set_album(l, tags.album.toLatin1().constData());
  id3tag_set_year(l, tags.year.toLatin1().constData());
  id3tag_set_comment(l, tags.comment.toLatin1().constData());
  if (lame_init_params(l) < 0) {
    return Result::Fail(u"Failed to init codec"_s);
  }
  state->path = path;
  state->fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (state->fd < 0) {
    return Result::Fail(path + u": "_s + SystemReason(errno));
  }
  state->channels = channels;
  state_ = std::move(state);
  return Result::Ok();
}

Result Mp3FileWriter::Write(const float* interleaved, int frames) {
  if (!state_) {
    return Result::Fail(u"The MP3 file is not open"_s);
  }
  state_->buffer.resize(OutputBound(frames));
  int n = 0;
  if (state_->channels == 2) {
    n = lame_encode_buffer_interleaved_ieee_float(
        state_->lame.get(), interleaved, frames, state_->buffer.data(), int(state_->buffer.size()));
  } else {
    n = lame_encode_buffer_ieee_float(state_->lame.get(), interleaved, nullptr, frames,
                                      state_->buffer.data(), int(state_->buffer.size()));
  }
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
  const int fd = std::exchange(state->fd, -1);
  if (::close(fd) != 0 && outcome) {
    outcome = Result::Fail(state->path + u": "_s + SystemReason(errno));
  }
  return outcome;
}

}  // namespace tw
