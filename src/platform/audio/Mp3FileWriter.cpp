#include "platform/audio/Mp3FileWriter.h"

#include <lame/lame.h>

#include <QFile>
#include <vector>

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

struct Mp3FileWriter::State {
  LamePtr lame;
  QFile file;
  int channels = 2;
  std::vector<unsigned char> buffer;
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
  state->file.setFileName(path);
  if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return Result::Fail(path + u": "_s + state->file.errorString());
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
  if (state_->file.write(reinterpret_cast<const char*>(state_->buffer.data()), n) != n) {
    return Result::Fail(state_->file.fileName() + u": "_s + state_->file.errorString());
  }
  return Result::Ok();
}

Result Mp3FileWriter::Close() {
  if (!state_) {
    return Result::Ok();
  }
  std::unique_ptr<State> state = std::move(state_);
  state->buffer.resize(7200);
  const int n =
      lame_encode_flush(state->lame.get(), state->buffer.data(), int(state->buffer.size()));
  Result outcome = Result::Ok();
  if (n > 0 && state->file.write(reinterpret_cast<const char*>(state->buffer.data()), n) != n) {
    outcome = Result::Fail(state->file.fileName() + u": "_s + state->file.errorString());
  }
  if (!state->file.flush()) {
    outcome = Result::Fail(state->file.fileName() + u": "_s + state->file.errorString());
  }
  state->file.close();
  return outcome;
}

}  // namespace tw
