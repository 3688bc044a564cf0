#include "platform/audio/TrackDeck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw {
namespace {

constexpr int kChunkFrames = 4096;

// The sample index of the first, or one past the last, sample at or above the threshold in
// [from, to); `to` (first) or `from` (last) when there is none.
size_t FirstLoud(const float* s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (std::fabs(s[i]) >= TrackDeck::kSilence) {
      return i;
    }
  }
  return to;
}

size_t PastLastLoud(const float* s, size_t from, size_t to) {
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
  if (ring_.size() % size_t(channels_) != 0) {
    ring_.clear();  // laid out for another channel count: a frame could wrap
  }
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
  head_ = 0;
  size_ = 0;
  tailSilent_ = 0;
  skipped_ = 0;
  sounding_ = false;
  eof_ = false;
  decoded_ = 0;
  given_ = 0;
}

long long TrackDeck::Buffered() const {
  return channels_ > 0 ? (long long)(size_ / size_t(channels_)) : 0;
}

long long TrackDeck::Ahead() const {
  return Buffered() - tailSilent_;
}

void TrackDeck::Reserve(size_t samples) {
  if (ring_.size() - size_ >= samples) {
    return;
  }
  // Grows rarely (the ring outlives the track), so laying the samples out afresh is cheap.
  const size_t ch = size_t(channels_);
  const size_t wanted = (size_ + samples + ch - 1) / ch * ch;  // whole frames, so none wraps
  std::vector<float> grown(std::max(2 * ring_.size(), wanted));
  const size_t first = std::min(size_, ring_.size() - head_);
  std::copy_n(ring_.data() + head_, first, grown.data());
  std::copy_n(ring_.data(), size_ - first, grown.data() + first);
  ring_.swap(grown);
  head_ = 0;
}

bool TrackDeck::Decode() {
  const size_t ch = size_t(channels_);
  const size_t chunk = size_t(kChunkFrames) * ch;
  Reserve(chunk);
  // The decoder writes straight into the ring, up to its end: a chunk that would wrap is cut
  // short there and the rest comes with the next one.
  const size_t tail = (head_ + size_) % ring_.size();
  const size_t room = std::min(ring_.size() - tail, ring_.size() - size_);
  const int n = decoder_.Read(ring_.data() + tail, int(std::min(chunk, room) / ch));
  decoded_ += n;
  if (n <= 0) {
    return false;
  }
  const float* s = ring_.data();
  size_t from = tail;
  const size_t to = tail + size_t(n) * ch;
  if (!sounding_) {
    // Nothing is buffered before the first loud frame, so dropping silence moves only head_.
    const size_t first = FirstLoud(s, tail, to);
    if (first == to && skipped_ + n <= maxSilence_) {
      skipped_ += n;
      return true;
    }
    sounding_ = true;
    // Whole frames only: the frame holding the first loud sample stays.
    const size_t cut = first < to ? (first - tail) / ch * ch : 0;
    skipped_ += (long long)(cut / ch);
    from = tail + cut;
    head_ = from;
  }
  size_ += to - from;
  const size_t past = PastLastLoud(s, from, to);
  const long long quiet = (long long)((to - past) / ch);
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
      size_ -= size_t(tailSilent_) * size_t(channels_);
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
  if (samples > 0) {
    const size_t first = std::min(samples, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, first * sizeof(float));
    std::memcpy(out + first, ring_.data(), (samples - first) * sizeof(float));
    head_ = (head_ + samples) % ring_.size();
    size_ -= samples;
  }
  given_ += n;
  gain_.Process(out, n);
  return n;
}

}  // namespace tw
