/*
 * Provides two playback devices that write what would be heard into a shared PlaybackRecording for
 * a test to read. RecordingPlayback scales and records inside Write itself. BufferedPlayback only
 * queues in Write, and its own thread, started by Open and joined by Close, takes the queue out in
 * 10 ms steps. Both apply the gain to a copy of the samples and then add to the played count.
 */
#include "support/RecordingPlayback.h"

#include <algorithm>
#include <chrono>

namespace tw::test {

void PlaybackRecording::Opened(AudioFormat format) {
  std::lock_guard lock(mutex_);
  format_ = format;
  ++opens_;
}

// count is in frames, so 480 stereo frames add 960 floats. Opened must come first, as it sets the
// channel count.
void PlaybackRecording::Append(const float* frames, int count) {
  std::lock_guard lock(mutex_);
  samples_.insert(samples_.end(), frames, frames + size_t(count) * size_t(format_.channels));
}

AudioFormat PlaybackRecording::Format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

int PlaybackRecording::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::vector<float> PlaybackRecording::Channel(int channel) const {
  std::lock_guard lock(mutex_);
  std::vector<float> out;
  const size_t channels = size_t(format_.channels);
  // Samples are interleaved: channel 1 of stereo is at 1, 3, 5. The test for zero channels keeps a
  // step of 0 from looping forever.
  for (size_t i = size_t(channel); channels > 0 && i < samples_.size(); i += channels) {
    out.push_back(samples_[i]);
  }
  return out;
}

long long PlaybackRecording::Frames() const {
  std::lock_guard lock(mutex_);
  return format_.channels > 0 ? (long long)(samples_.size()) / format_.channels : 0;
}

RecordingPlayback::RecordingPlayback(std::shared_ptr<PlaybackRecording> recording, bool paced)
    : recording_(std::move(recording)), paced_(paced) {}

Result RecordingPlayback::Open(AudioFormat format) {
  recording_->Opened(format);
  return clock_.Open(format);
}

void RecordingPlayback::Write(const float* frames, int count) {
  const float gain = Control().gain;
  scratch_.assign(frames,
                  frames + size_t(std::max(count, 0)) * size_t(recording_->Format().channels));
  for (float& sample : scratch_) {
    sample *= gain;
  }
  recording_->Append(scratch_.data(), count);
  // The null device gets the frames only for its timing; the recording already has them.
  if (paced_) {
    clock_.Write(frames, count);
  }
  Control().played += count;
}

BuiltInPlayer::OutputFactory RecordingPlayback::Factory(
    std::shared_ptr<PlaybackRecording> recording, bool paced) {
  return [recording, paced](const PlaybackSettings&) {
    return std::make_unique<RecordingPlayback>(recording, paced);
  };
}

// At least one frame of room, since with none Write would wait until Close.
BufferedPlayback::BufferedPlayback(std::shared_ptr<PlaybackRecording> recording, int bufferFrames)
    : recording_(std::move(recording)), capacity_(size_t(std::max(bufferFrames, 1))) {}

BufferedPlayback::~BufferedPlayback() {
  Close();
}

Result BufferedPlayback::Open(AudioFormat format) {
  // Ends an earlier clock thread first; assigning to a std::thread that is still joinable would
  // terminate the program.
  Close();
  format_ = format;
  recording_->Opened(format);
  closing_ = false;
  clock_ = std::thread([this] { PlayOut(); });
  return Result::Ok();
}

void BufferedPlayback::Write(const float* frames, int count) {
  const size_t channels = size_t(format_.channels);
  std::unique_lock lock(mutex_);
  for (int f = 0; f < count; ++f) {
    // Waits for each frame, so count may exceed the buffer. Whole frames go in, which keeps the
    // channels aligned. The wait also ends on closing_, dropping the remaining frames.
    room_.wait(lock, [&] { return closing_ || buffer_.size() < capacity_ * channels; });
    if (closing_) {
      return;
    }
    buffer_.insert(buffer_.end(), frames + size_t(f) * channels, frames + size_t(f + 1) * channels);
  }
}

// Discards sound not yet played. The lock is released before the join because PlayOut needs it to
// see closing_.
void BufferedPlayback::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    buffer_.clear();
  }
  room_.notify_all();
  if (clock_.joinable()) {
    clock_.join();
  }
}

void BufferedPlayback::PlayOut() {
  const size_t channels = size_t(format_.channels);
  // At 44100 Hz stereo this is 441 * 2 = 882 floats.
  const size_t period = size_t(format_.sampleRate / 100) * channels;  // 10 ms
  auto next = std::chrono::steady_clock::now();
  std::vector<float> heard;
  for (;;) {
    // Steps from the previous deadline, not from now, so delays do not add up.
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
    heard.clear();
    {
      std::lock_guard lock(mutex_);
      if (closing_) {
        return;
      }
      if (!Control().paused) {
        // A short buffer gives a shorter block; the gap is not recorded as silence.
        const size_t n = std::min(period, buffer_.size());
        heard.assign(buffer_.begin(), buffer_.begin() + ptrdiff_t(n));
        buffer_.erase(buffer_.begin(), buffer_.begin() + ptrdiff_t(n));
      }
    }
    room_.notify_all();
    // Read when the block is played, so a volume change also affects sound already queued.
    const float gain = Control().gain;
    for (float& sample : heard) {
      sample *= gain;
    }
    if (!heard.empty()) {
      recording_->Append(heard.data(), int(heard.size() / channels));
      Control().played += (long long)(heard.size() / channels);
    }
  }
}

BuiltInPlayer::OutputFactory BufferedPlayback::Factory(std::shared_ptr<PlaybackRecording> recording,
                                                       int bufferFrames) {
  return [recording, bufferFrames](const PlaybackSettings&) {
    return std::make_unique<BufferedPlayback>(recording, bufferFrames);
  };
}

}  // namespace tw::test
