#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/audio/AvHandles.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/PortAudioSession.h"
#include "platform/audio/SpscRing.h"

struct PaStreamCallbackTimeInfo;

namespace tw {

// Capture from a PortAudio input device at the device's own rate. The device callback pushes
// into a lock-free ring that Read drains, converting to the stream's rate and channel count;
// what the callback could not store is counted as overrun, and Read fills what the ring
// lacks with silence.
//
// Thread contract: Open, Read and Close are called by the audio engine thread; the private
// callback runs on PortAudio's thread and touches only the ring. The static device queries
// may be called from any thread (PortAudio's set-up is serialised inside).
class PortAudioCapture : public CaptureSource {
 public:
  // The name shown for the stand-in device when the machine has no capture device.
  static constexpr const char16_t* kNullDeviceName = PortAudioSession::kNullDeviceName;

  // device: the number among the capture devices (a number without a device, as on a machine
  // without a sound card, is the null device: silence); framesInBuffer: the ring's size in
  // frames (44100, 32768 or 22050 by the sound quality); latencyMs: the device latency asked
  // for. Nothing touches PortAudio before Open, which runs on the engine thread.
  PortAudioCapture(int device, int framesInBuffer, int latencyMs);
  ~PortAudioCapture() override;

  Result Open(AudioFormat format) override;
  void Read(float* out, int frames) override;
  void Close() override;

  size_t Overrun() const { return ring_ ? ring_->Overrun() : 0; }

  // Names of the capture (input) and playback (output) devices by number; each list holds
  // the single entry "null" when the machine has no such device.
  static QStringList CaptureDevices();
  static QStringList PlaybackDevices();
  // Number of real capture devices (0 on a machine without a sound card).
  static int CaptureDeviceCount();

 private:
  struct StreamCloser {
    void operator()(void* stream) const;
  };
  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* timing, unsigned long flags, void* self);

  int device_;
  int framesInBuffer_;
  int latencyMs_;
  AudioFormat format_;
  int deviceChannels_ = 0;
  int deviceRate_ = 0;
  SwrPtr resampler_;  // device rate -> stream rate, when they differ
  std::unique_ptr<SpscRing<float>> ring_;
  std::shared_ptr<void> session_;  // keeps PortAudio initialised while the stream lives
  std::unique_ptr<void, StreamCloser> stream_;
  std::vector<float> scratch_;
  std::vector<float> converted_;  // at the stream's rate, not yet read
};

}  // namespace tw
