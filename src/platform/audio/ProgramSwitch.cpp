#include "platform/audio/ProgramSwitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/LiveSource.h"
#include "platform/audio/PlaylistSource.h"

namespace tw {

void ProgramSwitch::SetLive(std::shared_ptr<LiveSource> live) {
  {
    std::lock_guard lock(mutex_);
    wanted_ = std::move(live);
  }
  changed_.store(true, std::memory_order_release);
}

std::shared_ptr<LiveSource> ProgramSwitch::OnAir() const {
  std::lock_guard lock(mutex_);
  return onAir_;
}

void ProgramSwitch::Begin(AudioFormat format) {
  format_ = format;
  changed_.store(true, std::memory_order_release);  // a source set before the run
}

void ProgramSwitch::End() {
  std::lock_guard lock(mutex_);
  wanted_.reset();
  onAir_.reset();
  pending_.reset();
  live_.reset();
  state_ = State::Playlist;
  waits_.store(false, std::memory_order_relaxed);
}

void ProgramSwitch::TakeWanted() {
  std::shared_ptr<LiveSource> wanted;
  {
    std::lock_guard lock(mutex_);
    wanted = wanted_;
  }
  // Null is no source of its own: it hands back whatever is on air or waiting.
  if (wanted && (wanted == live_ || wanted == pending_)) {
    return;
  }
  pending_.reset();
  if (!wanted) {
    if (live_ && state_ != State::ToPlaylist) {
      state_ = State::ToPlaylist;
      StartFade();
    }
    return;
  }
  pending_ = std::move(wanted);
  pending_->Begin(format_);
}

int ProgramSwitch::ReadPlaylist(PlaylistSource& playlist, float* out, int frames) {
  const int n = playlist.Read(out, frames);
  const std::size_t channels = std::size_t(format_.channels);
  std::fill(out + std::size_t(std::max(n, 0)) * channels, out + std::size_t(frames) * channels,
            0.0f);
  return n;
}

void ProgramSwitch::StartFade() {
  const int seconds = crossfade_.load();
  const long long ms = seconds > 0 ? seconds * 1000LL : kFadeMs;
  fadeFrames_ = std::max<long long>(1, (long long)format_.sampleRate * ms / 1000);
  fadeAt_ = 0;
}

void ProgramSwitch::Fade(float* out, const float* from, const float* to, int frames) {
  const int channels = format_.channels;
  for (int i = 0; i < frames; ++i) {
    const double t = std::min(1.0, double(fadeAt_ + i) / double(fadeFrames_));
    const auto gFrom = float(std::cos(t * std::numbers::pi / 2));
    const auto gTo = float(std::sin(t * std::numbers::pi / 2));
    for (int c = 0; c < channels; ++c) {
      const std::size_t k = std::size_t(i) * std::size_t(channels) + std::size_t(c);
      out[k] = from[k] * gFrom + to[k] * gTo;
    }
  }
  fadeAt_ += frames;
}

int ProgramSwitch::Read(PlaylistSource& playlist, float* out, int frames) {
  if (changed_.exchange(false, std::memory_order_acq_rel)) {
    TakeWanted();
  }
  if (pending_) {
    if (pending_->Ended()) {
      pending_.reset();  // gone before it had a sound to put on air
    } else if (pending_->Ready() && state_ != State::ToPlaylist) {
      live_ = std::move(pending_);
      state_ = State::ToLive;
      StartFade();
      std::lock_guard lock(mutex_);
      onAir_ = live_;
    }
  }
  if ((state_ == State::Live || state_ == State::ToLive) && live_->Ended()) {
    state_ = State::ToPlaylist;  // its client is gone: the playlist comes back by itself
    StartFade();
  }
  const std::size_t samples = std::size_t(frames) * std::size_t(format_.channels);
  waits_.store(state_ == State::Live, std::memory_order_relaxed);
  switch (state_) {
    case State::Playlist:
      return playlist.Read(out, frames);
    case State::Live:
      live_->Read(out, frames);
      return frames;
    case State::ToLive: {
      scratch_.resize(samples);
      if (const int n = ReadPlaylist(playlist, scratch_.data(), frames); n < 0) {
        return n;
      }
      live_->Read(out, frames);
      Fade(out, scratch_.data(), out, frames);
      if (fadeAt_ >= fadeFrames_) {
        state_ = State::Live;
      }
      return frames;
    }
    case State::ToPlaylist: {
      scratch_.resize(samples);
      live_->Read(scratch_.data(), frames);
      if (const int n = ReadPlaylist(playlist, out, frames); n < 0) {
        return n;
      }
      Fade(out, scratch_.data(), out, frames);
      if (fadeAt_ >= fadeFrames_) {
        state_ = State::Playlist;
        live_.reset();
        std::lock_guard lock(mutex_);
        onAir_.reset();
      }
      return frames;
    }
  }
  return 0;
}

}  // namespace tw
