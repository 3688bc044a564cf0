#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/PlaybackOutput.h"
#include "platform/audio/SpscRing.h"

struct PaStreamCallbackTimeInfo;

namespace tw {

// How a local player's device output is set up when it is created.
struct PlaybackSettings {
  int device = 0;               // number among the playback devices; none there: the null device
  int latencyMs = 170;          // the device latency asked of the driver
  int pollingIntervalMs = 170;  // how often a full buffer is looked at again for room
  int framesInBuffer = 44100;   // the buffer between the player and the device
  bool prefetch = true;         // the device starts once the first block is buffered, not before
};

// Playback on a PortAudio output device. The player's thread pushes frames into a lock-free
// ring (waiting, a polling interval at a time, while it is full); PortAudio's callback drains
// it and plays silence where it runs dry (a pause, a slow stream).
//
// Thread contract: Open, Write and Close on the player's thread; the private callback on
// PortAudio's thread touches only the ring.
class PortAudioPlayback : public PlaybackOutput {
 public:
  explicit PortAudioPlayback(PlaybackSettings settings);
  ~PortAudioPlayback() override;

  // The device output for these settings, or the null device when the number names no
  // playback device (as on a machine without a sound card).
  static std::unique_ptr<PlaybackOutput> Create(const PlaybackSettings& settings);

  Result Open(AudioFormat format) override;
  void Write(const float* frames, int count) override;
  void Close() override;

 private:
  struct StreamCloser {
    void operator()(void* stream) const;
  };
  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* timing, unsigned long flags, void* self);

  PlaybackSettings settings_;
  AudioFormat format_;
  int deviceChannels_ = 0;
  bool started_ = false;
  std::unique_ptr<SpscRing<float>> ring_;
  std::vector<float> scratch_;  // frames in the device's channel count
  std::shared_ptr<void> session_;
  std::unique_ptr<void, StreamCloser> stream_;
};

}  // namespace tw
