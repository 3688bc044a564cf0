/*
 * Keeps a player's output in memory for a test to examine. The factory gives the player devices
 * that share one recording; each write lands there first and then, if paced, goes to the device's
 * own null clock.
 */
#include "support/RecordingPlayback.h"

namespace tw::test {

void PlaybackRecording::Opened(AudioFormat format) {
  // A second open keeps the earlier samples, and Channel and Frames then read them all by the
  // latest format.
  std::lock_guard lock(mutex_);
  format_ = format;
  ++opens_;
}

void PlaybackRecording::Append(const float* frames, int count) {
  std::lock_guard lock(mutex_);
  // Samples are interleaved and count is in frames, so 256 stereo frames add 512 floats.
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
  // Channel 1 of 2 takes samples 1, 3, 5; with zero channels the step would be 0 and the loop
  // endless.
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
  recording_->Append(frames, count);
  if (paced_) {
    clock_.Write(frames, count);
  }
}

BuiltInPlayer::OutputFactory RecordingPlayback::Factory(
    std::shared_ptr<PlaybackRecording> recording, bool paced) {
  return [recording, paced](const PlaybackSettings&) {
    return std::make_unique<RecordingPlayback>(recording, paced);
  };
}

}  // namespace tw::test
