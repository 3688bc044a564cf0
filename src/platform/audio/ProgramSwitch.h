#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace tw {

class LiveSource;
class PlaylistSource;

// What the engine puts on air as its program: the playlist, or a live presenter in its place.
// A live source set here goes on air as soon as it has sound ready; meanwhile the playlist
// plays on. The two are faded each way (equal power) over the playlist's crossfade, or over
// kFadeMs while crossfades are off, and while the live source
// is on, the playlist is not read at all, so it waits where it was. A live source that ends
// (its client gone, its stream broken) hands the air back by itself.
//
// Thread contract: SetLive and OnAir from any thread (a short mutex, never held while
// decoding); Begin, Read and End on the audio engine thread.
class ProgramSwitch {
 public:
  static constexpr int kFadeMs = 300;

  // null hands the air back to the playlist.
  void SetLive(std::shared_ptr<LiveSource> live);
  // The playlist's crossfade in seconds (0: off); taken at the next hand-over (any thread).
  void SetCrossfade(int seconds) { crossfade_.store(std::max(seconds, 0)); }
  // The live source now on air (or fading in), null while the playlist plays.
  std::shared_ptr<LiveSource> OnAir() const;

  void Begin(AudioFormat format);
  // As PlaylistSource::Read: the frames written, fewer only when the list has ended while
  // the playlist is on, -1 when it failed.
  int Read(PlaylistSource& playlist, float* out, int frames);
  // Engine thread: whether a live source is on air (or fading in or out) now.
  bool Live() const { return state_ != State::Playlist; }
  // Whether the playlist is held where it paused: the live source alone on air, no fade
  // reading either (any thread). The track clock stands still meanwhile.
  bool PlaylistWaits() const { return waits_.load(std::memory_order_relaxed); }
  // The run's end: whatever was live is let go.
  void End();

 private:
  enum class State { Playlist, ToLive, Live, ToPlaylist };
  void TakeWanted();
  // Reads the playlist into scratch_ with silence past its end; false when it failed.
  int ReadPlaylist(PlaylistSource& playlist, float* out, int frames);
  void Fade(float* out, const float* from, const float* to, int frames);
  // A hand-over begins: its length from the crossfade setting.
  void StartFade();

  mutable std::mutex mutex_;
  std::shared_ptr<LiveSource> wanted_;  // under the mutex
  std::shared_ptr<LiveSource> onAir_;   // under the mutex, for OnAir
  std::atomic<bool> changed_{false};
  std::atomic<int> crossfade_{0};
  std::atomic<bool> waits_{false};

  // Engine thread.
  AudioFormat format_;
  State state_ = State::Playlist;
  std::shared_ptr<LiveSource> pending_;  // begun, not yet ready
  std::shared_ptr<LiveSource> live_;     // on air or fading
  long long fadeAt_ = 0;                 // frames into the fade
  long long fadeFrames_ = 1;
  std::vector<float> scratch_;
};

}  // namespace tw
