/*
 * Turns a live stream's encoded bytes into float samples through two bounded rings. Offer copies
 * bytes into the first; Begin starts a thread running Decode, which pulls them through ReadBytes
 * and pushes decoded blocks into the second, from which Read pops. mutex_ guards the byte ring,
 * the flags and the texts, while wake_ rouses the decoder thread. Read marks the source ended when
 * decoding is done and a pop yields nothing; Abort does so at once.
 */
#include "platform/audio/LiveSource.h"

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/LevelMeter.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcLive, "tw.audio.live")

namespace tw {

namespace {

// Frames decoded per step of the decoder thread: 20 ms at 48 kHz.
constexpr int kDecodeFrames = 1024;
// How often the decoder thread looks for room in the ring while the engine drains it.
constexpr auto kRoomPoll = 10ms;

}  // namespace

LiveSource::LiveSource(AudioContainer container)
    : container_(container), bytes_(std::size_t(kBufferBytes)) {}

LiveSource::~LiveSource() {
  // Abort comes first: the thread may be asleep in ReadBytes, and Join would then wait for bytes
  // that never come.
  Abort();
  thread_.Join();
}

qsizetype LiveSource::Room() const {
  // Before Begin this can be 0 while Offer still accepts bytes, since Offer then discards older
  // ones.
  std::lock_guard lock(mutex_);
  return kBufferBytes - size_;
}

qsizetype LiveSource::Offer(const char* data, qsizetype size) {
  qsizetype taken = 0;
  {
    std::lock_guard lock(mutex_);
    if (aborted_ || inputEnded_) {
      return size;  // nothing more is wanted: the caller may discard it
    }
    if (!begun_ && size > kBufferBytes - size_) {
      // Nothing reads yet: the bytes after the stream's head move up over the oldest ones
      // (no byte has been read, so the ring has not wrapped).
      const qsizetype keep = std::min(kHeadBytes, size_);
      // With the ring full at 65536 bytes and 1000 offered, keep is 8192 and drop 1000, so 56344
      // bytes move down and size_ becomes 64536.
      const qsizetype drop = std::min(size_ - keep, size - (kBufferBytes - size_));
      std::memmove(bytes_.data() + keep, bytes_.data() + keep + drop,
                   std::size_t(size_ - keep - drop));
      size_ -= drop;
    }
    taken = std::min(size, kBufferBytes - size_);
    for (qsizetype i = 0; i < taken;) {
      const qsizetype at = (head_ + size_) % kBufferBytes;
      const qsizetype run = std::min(taken - i, kBufferBytes - at);
      std::memcpy(bytes_.data() + at, data + i, std::size_t(run));
      size_ += run;
      i += run;
    }
  }
  if (taken > 0) {
    taken_.fetch_add(taken, std::memory_order_relaxed);
    wake_.notify_all();
  }
  return taken;
}

void LiveSource::EndInput() {
  {
    std::lock_guard lock(mutex_);
    inputEnded_ = true;
  }
  wake_.notify_all();
}

void LiveSource::Abort() {
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
  }
  wake_.notify_all();
  ended_.store(true, std::memory_order_release);
}

void LiveSource::Fail(const QString& why) {
  {
    std::lock_guard lock(mutex_);
    // The first reason stays; later ones are only logged.
    if (failure_.isEmpty()) {
      failure_ = why;
    }
  }
  qCInfo(lcLive).noquote() << "live stream ends:" << why;
}

QString LiveSource::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool LiveSource::TakeTitle(QString* title) {
  std::lock_guard lock(mutex_);
  if (!titleChanged_) {
    return false;
  }
  titleChanged_ = false;
  *title = title_;
  return true;
}

double LiveSource::SilentSeconds() const {
  const int rate = format_.sampleRate;
  return rate > 0 ? double(silentFrames_.load(std::memory_order_relaxed)) / rate : 0.0;
}

void LiveSource::Begin(AudioFormat format) {
  {
    std::lock_guard lock(mutex_);
    // An invalid format leaves begun_ unset, so a later call can still start decoding.
    if (begun_ || !format.valid()) {
      return;
    }
    begun_ = true;
  }
  // Decode uses format_ and ring_ unchecked, so both are set before the thread starts. At 48 kHz
  // stereo the ring is asked for 96000 samples.
  format_ = format;
  ring_ = std::make_unique<SpscRing<float>>(std::size_t(format.sampleRate) * kRingMs / 1000 *
                                            std::size_t(format.channels));
  thread_.Start("tw-live", [this] { Decode(); });
}

bool LiveSource::Begun() const {
  std::lock_guard lock(mutex_);
  return begun_;
}

bool LiveSource::Ready() const {
  // A finished decoder counts as ready, or a stream shorter than kReadyMs would be waited for in
  // vain.
  if (Ended() || decodingDone_.load(std::memory_order_acquire)) {
    return true;
  }
  if (!ring_) {
    return false;
  }
  // Dividing before multiplying by the channels keeps whole frames: 11025 Hz stereo gives 1653 * 2
  // = 3306 samples.
  const std::size_t wanted =
      std::size_t(format_.sampleRate) * kReadyMs / 1000 * std::size_t(format_.channels);
  return ring_->Available() >= wanted;
}

void LiveSource::Read(float* out, int frames) {
  const std::size_t samples = std::size_t(frames) * std::size_t(std::max(format_.channels, 1));
  std::size_t got = 0;
  if (ring_ && !Ended()) {
    got = ring_->Pop(out, samples);
  }
  std::fill(out + got, out + samples, 0.0f);
  if (got == 0 && decodingDone_.load(std::memory_order_acquire)) {
    ended_.store(true, std::memory_order_release);
  }
  level_.store(LevelMeter::Level(out, samples), std::memory_order_relaxed);
  // The zeros filled in above count too, so a block for which nothing was decoded in time adds to
  // the silent time.
  const bool silent =
      std::all_of(out, out + samples, [](float s) { return std::fabs(s) < kSilence; });
  if (silent) {
    silentFrames_.fetch_add(frames, std::memory_order_relaxed);
  } else {
    silentFrames_.store(0, std::memory_order_relaxed);
  }
}

int LiveSource::ReadBytes(unsigned char* to, int size) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return aborted_ || inputEnded_ || size_ > 0; });
  // Abort wins over bytes still held; after EndInput those are handed out first, and only then
  // does 0 mark the end.
  if (aborted_) {
    return -1;
  }
  const qsizetype n = std::min<qsizetype>(size, size_);
  for (qsizetype i = 0; i < n;) {
    // A read across the ring's end takes two runs: with head_ at 65000 and n of 1000, 536 bytes,
    // then 464 from index 0.
    const qsizetype run = std::min(n - i, kBufferBytes - head_);
    std::memcpy(to + i, bytes_.data() + head_, std::size_t(run));
    head_ = (head_ + run) % kBufferBytes;
    size_ -= run;
    i += run;
  }
  return int(n);
}

void LiveSource::Decode() {
  AudioDecoder decoder;
  const Result opened = decoder.OpenReader(
      [this](unsigned char* to, int size) { return ReadBytes(to, size); }, container_, format_);
  if (!opened) {
    Fail(opened.error());
    decodingDone_.store(true, std::memory_order_release);
    return;
  }
  const std::size_t channels = std::size_t(format_.channels);
  std::vector<float> block(std::size_t(kDecodeFrames) * channels);
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (aborted_) {
        break;
      }
    }
    // Room for a whole step first: the ring never drops decoded sound, the bytes wait instead.
    if (ring_->Capacity() - ring_->Available() < block.size()) {
      std::unique_lock lock(mutex_);
      // Read does not signal wake_, so room is found by polling; only Abort cuts the wait short.
      wake_.wait_for(lock, kRoomPoll, [this] { return aborted_; });
      continue;
    }
    const int n = decoder.Read(block.data(), kDecodeFrames);
    if (n <= 0) {
      if (!decoder.Damage().isEmpty()) {
        Fail(decoder.Damage());
      }
      break;
    }
    // This thread alone pushes, so the room checked above can only have grown and the block fits.
    ring_->Push(block.data(), std::size_t(n) * channels);
    QString title;
    if (decoder.TakeStreamTitle(&title)) {
      std::lock_guard lock(mutex_);
      title_ = title;
      titleChanged_ = true;
    }
  }
  decodingDone_.store(true, std::memory_order_release);
}

}  // namespace tw
