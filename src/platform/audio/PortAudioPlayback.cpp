/*
 * Plays float frames on a PortAudio output device, with a ring between the player's thread and
 * PortAudio's. Open builds the session, the ring and the stream in that order. Write then cuts
 * each frame to the device's channels and pushes it, and Callback pops the samples, applies the
 * shared control's gain and counts the frames played. With prefetch the stream starts inside Write
 * instead of Open.
 */
#include "platform/audio/PortAudioPlayback.h"

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio/NullPlayback.h"
#include "platform/audio/PortAudioSession.h"

extern "C" {
#include <portaudio.h>
}

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPlayback, "tw.audio.playback", QtInfoMsg)

namespace tw {
namespace {

// The smallest buffer that still holds one 100 ms block of a 48 kHz file.
constexpr int kMinFrames = 8192;

}  // namespace

void PortAudioPlayback::StreamCloser::operator()(void* stream) const {
  // Abort drops the buffers still pending, where a stop would first play them out.
  Pa_AbortStream(stream);
  Pa_CloseStream(stream);
}

PortAudioPlayback::PortAudioPlayback(PlaybackSettings settings) : settings_(settings) {}

PortAudioPlayback::~PortAudioPlayback() {
  Close();
}

// The number is checked against the current devices: with two of them, 0 and 1 pass, while -1 or 2
// gets the null device.
std::unique_ptr<PlaybackOutput> PortAudioPlayback::Create(const PlaybackSettings& settings) {
  auto session = PortAudioSession::Acquire();
  const int devices = session ? int(PortAudioSession::Devices(false).size()) : 0;
  if (settings.device < 0 || settings.device >= devices) {
    qCDebug(lcPlayback) << "no playback device" << settings.device << "of" << devices;
    return std::make_unique<NullPlayback>();
  }
  return std::make_unique<PortAudioPlayback>(settings);
}

Result PortAudioPlayback::Open(AudioFormat format) {
  Close();
  if (!format.valid()) {
    return Result::Fail(u"Invalid playback format"_s);
  }
  format_ = format;
  session_ = PortAudioSession::Acquire();
  if (!session_) {
    return Result::Fail(u"PortAudio cannot start"_s);
  }
  const auto devices = PortAudioSession::Devices(false);
  if (settings_.device < 0 || settings_.device >= int(devices.size())) {
    session_.reset();
    return Result::Fail(u"No playback device %1"_s.arg(settings_.device));
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(devices[size_t(settings_.device)]);
  // A stereo file on a mono device opens with 1 channel; a mono file on a stereo device also opens
  // with 1.
  deviceChannels_ = std::min(format.channels, info->maxOutputChannels);
  const size_t frames = size_t(std::max(settings_.framesInBuffer, kMinFrames));
  // The ring counts samples, not frames: 8192 stereo frames need 16384.
  ring_ = std::make_unique<SpscRing<float>>(frames * size_t(deviceChannels_));
  PaStreamParameters out{};
  out.device = devices[size_t(settings_.device)];
  out.channelCount = deviceChannels_;
  out.sampleFormat = paFloat32;
  // PortAudio takes seconds, so 50 ms becomes 0.05.
  out.suggestedLatency = std::max(settings_.latencyMs, 1) / 1000.0;
  PaStream* stream = nullptr;
  // The callback gets this object's address, so the stream must be closed before the object goes.
  // The period is left unspecified, so Callback must go by the frame count it is given.
  const PaError rc =
      Pa_OpenStream(&stream, nullptr, &out, format.sampleRate, paFramesPerBufferUnspecified,
                    paNoFlag, &PortAudioPlayback::Callback, this);
  if (rc != paNoError) {
    ring_.reset();
    session_.reset();
    return Result::Fail(PortAudioSession::ErrorText(rc));
  }
  // From here stream_ owns the handle, so a failed start is undone through Close.
  stream_.reset(stream);
  started_ = false;
  if (!settings_.prefetch) {
    // Without prefetch the device starts at once, on silence until the first block arrives.
    if (const PaError started = Pa_StartStream(stream); started != paNoError) {
      Close();
      return Result::Fail(PortAudioSession::ErrorText(started));
    }
    started_ = true;
  }
  qCDebug(lcPlayback) << "playing on" << info->name << deviceChannels_ << "ch at"
                      << format.sampleRate << "Hz";
  return Result::Ok();
}

void PortAudioPlayback::Write(const float* frames, int count) {
  if (!stream_ || count <= 0) {
    return;
  }
  const size_t dc = size_t(deviceChannels_);
  const size_t fc = size_t(format_.channels);
  scratch_.resize(size_t(count) * dc);
  for (size_t f = 0; f < size_t(count); ++f) {
    // A device with fewer channels than the file takes the first ones.
    std::copy_n(frames + f * fc, dc, scratch_.begin() + ptrdiff_t(f * dc));
  }
  size_t done = 0;
  const size_t total = scratch_.size();
  while (done < total) {
    // Whole frames only, so the callback never loses the channel order.
    const size_t room = (ring_->Capacity() - ring_->Available()) / dc * dc;
    const size_t n = ring_->Push(scratch_.data() + done, std::min(room, total - done));
    done += n;
    // A block larger than the ring must start the device before it is fully stored, or nothing
    // would drain. With room for 16384 samples and a block of 20000, the first pass stores 16384,
    // the second stores none and starts the stream.
    if (!started_ && (done == total || n == 0)) {
      started_ = true;
      const PaError rc = Pa_StartStream(stream_.get());
      if (rc != paNoError) {
        qCWarning(lcPlayback) << "PortAudio:" << Pa_GetErrorText(rc);
        return;
      }
    }
    if (done < total) {
      // The wait lets the callback make room; at least 1 ms keeps the loop from spinning.
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::max(settings_.pollingIntervalMs, 1)));
    }
  }
}

int PortAudioPlayback::Callback(const void*, void* output, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
  auto* me = static_cast<PortAudioPlayback*>(self);
  auto* out = static_cast<float*>(output);
  const size_t want = size_t(frames) * size_t(me->deviceChannels_);
  PlayoutControl& control = me->Control();
  if (control.paused.load(std::memory_order_relaxed)) {
    std::fill(out, out + want, 0.0f);  // what is buffered waits for the resume
    return paContinue;
  }
  const size_t got = me->ring_->Pop(out, want);
  const float gain = control.gain.load(std::memory_order_relaxed);
  if (gain != 1.0f) {
    std::transform(out, out + got, out, [gain](float s) { return s * gain; });
  }
  std::fill(out + got, out + want, 0.0f);
  // Silence filling a shortage is not counted: if 1024 stereo samples are wanted and 600 come,
  // played grows by 300.
  control.played.fetch_add((long long)(got / size_t(me->deviceChannels_)),
                           std::memory_order_relaxed);
  return paContinue;
}

void PortAudioPlayback::Close() {
  stream_.reset();  // stops the callback before the ring goes
  ring_.reset();
  started_ = false;
  // The session goes last, because closing the stream still calls PortAudio.
  session_.reset();
}

}  // namespace tw
