#include "platform/audio/TrackDeck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw {
namespace {

constexpr int kChunkFrames = 4096;

// The sample index of the first, or one past the last, sample at or above the threshold in
// [from, to); `to` (first) or `from` (last) when there is none.
size_t FirstLoud(const std::vector<float>& s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (std::fabs(s[i]) >= TrackDeck::kSilence) {
      return i;
    }
  }
  return to;
}

size_t PastLastLoud(const std::vector<float>& s, size_t from, size_t to) {
  for (size_t i = to; i > from; --i) {
    if (std::fabs(s[i - 1]) >= TrackDeck::kSilence) {
      return i;
    }
  }
  return from;
}

}  // namespace

Result TrackDeck::Open(int row, const QString& path, OutputChannels channels, AudioFormat target,
                       int lookaheadSeconds) {
  Close();
  row_ = row;
  path_ = path;
  if (Result r = decoder_.Open(path, channels, target); !r) {
    return r;
  }
  open_ = true;
  channels_ = decoder_.Format().channels;
  lookahead_ = (long long)std::max(lookaheadSeconds, 0) * decoder_.Format().sampleRate;
  maxSilence_ = (long long)kMaxSilenceSeconds * decoder_.Format().sampleRate;
  gain_.Begin(decoder_.Format(), path);
  return Result::Ok();
}

void TrackDeck::Close() {
  decoder_.Close();
  open_ = false;
  row_ = -1;
  path_.clear();
  lookahead_ = 0;
  buffer_.clear();
  head_ = 0;
  tailSilent_ = 0;
  skipped_ = 0;
  sounding_ = false;
  eof_ = false;
  decoded_ = 0;
  given_ = 0;
}

long long TrackDeck::Buffered() const {
  return channels_ > 0 ? (long long)((buffer_.size() - head_) / size_t(channels_)) : 0;
}

long long TrackDeck::Ahead() const {
  return Buffered() - tailSilent_;
}

bool TrackDeck::Decode() {
  const size_t old = buffer_.size();
  buffer_.resize(old + size_t(kChunkFrames) * size_t(channels_));
  const int n = decoder_.Read(buffer_.data() + old, kChunkFrames);
  buffer_.resize(old + size_t(n) * size_t(channels_));
  decoded_ += n;
  if (n <= 0) {
    return false;
  }
  size_t from = old;
  if (!sounding_) {
    const size_t first = FirstLoud(buffer_, old, buffer_.size());
    if (first == buffer_.size() && skipped_ + n <= maxSilence_) {
      skipped_ += n;
      buffer_.resize(old);
      return true;
    }
    sounding_ = true;
    if (first < buffer_.size()) {
      // Whole frames only: the frame holding the first loud sample stays.
      const size_t cut = (first - old) / size_t(channels_) * size_t(channels_);
      buffer_.erase(buffer_.begin() + std::ptrdiff_t(old),
                    buffer_.begin() + std::ptrdiff_t(old + cut));
      skipped_ += (long long)(cut / size_t(channels_));
    }
    from = old;
  }
  const size_t past = PastLastLoud(buffer_, from, buffer_.size());
  const long long quiet = (long long)((buffer_.size() - past) / size_t(channels_));
  if (past == from) {
    tailSilent_ += quiet;
  } else {
    tailSilent_ = quiet;
  }
  if (tailSilent_ > maxSilence_) {
    tailSilent_ = 0;  // a pause inside the track, not its end
  }
  return true;
}

void TrackDeck::Fill(long long ahead) {
  if (!open_ || !Trimmed()) {
    return;
  }
  while (!eof_ && Ahead() < ahead) {
    if (!Decode()) {
      eof_ = true;
      buffer_.resize(buffer_.size() - size_t(tailSilent_) * size_t(channels_));
      tailSilent_ = 0;
    }
  }
}

int TrackDeck::Read(float* out, int frames) {
  if (!open_ || frames <= 0) {
    return 0;
  }
  if (!Trimmed()) {
    const int n = decoder_.Read(out, frames);
    gain_.Process(out, n);
    decoded_ += n;
    given_ += n;
    return n;
  }
  Fill(lookahead_ + frames);
  const int n = int(std::min<long long>(frames, Ahead()));
  const size_t samples = size_t(n) * size_t(channels_);
  std::memcpy(out, buffer_.data() + head_, samples * sizeof(float));
  head_ += samples;
  given_ += n;
  gain_.Process(out, n);
  // Read samples are dropped once they are half the buffer, so the moves cost no more than
  // the reads that came before them.
  if (head_ >= buffer_.size() / 2 && head_ >= size_t(kChunkFrames) * size_t(channels_)) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
  }
  return n;
}

}  // namespace tw
