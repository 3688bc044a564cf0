/*
 * Captures from a PortAudio input at the device's own rate and hands the engine blocks in the
 * stream's format. Samples go from Callback into ring_, then Read takes them through scratch_ and,
 * when the rates differ, resampler_ into converted_, and maps the channels while copying out. Open
 * builds the resampler and the ring before the stream starts, because the callback uses the ring
 * from its first call; Close drops the stream first for the same reason. Without a device there is
 * no ring, and Read delivers silence.
 */
#include "platform/audio/PortAudioCapture.h"

#include <QLoggingCategory>
#include <algorithm>

#include "platform/audio/AvHandles.h"
#include "platform/audio/PortAudioSession.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <portaudio.h>
}

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCapture, "tw.audio.capture", QtInfoMsg)

namespace tw {

// unique_ptr skips this for a null stream, so closing twice does nothing the second time.
// Pa_StopStream returns only when the callback has finished, which is what lets Close free the
// ring afterwards.
void PortAudioCapture::StreamCloser::operator()(void* stream) const {
  Pa_StopStream(stream);
  Pa_CloseStream(stream);
}

PortAudioCapture::PortAudioCapture(int device, int framesInBuffer, int latencyMs)
    : device_(device), framesInBuffer_(framesInBuffer), latencyMs_(latencyMs) {}

PortAudioCapture::~PortAudioCapture() {
  Close();
}

QStringList PortAudioCapture::CaptureDevices() {
  return PortAudioSession::Names(true);
}
QStringList PortAudioCapture::PlaybackDevices() {
  return PortAudioSession::Names(false);
}

int PortAudioCapture::CaptureDeviceCount() {
  // The handle has to outlive the Devices call, which needs PortAudio initialised. If nobody else
  // holds one, PortAudio shuts down again on return.
  auto session = PortAudioSession::Acquire();
  return session ? int(PortAudioSession::Devices(true).size()) : 0;
}

Result PortAudioCapture::Open(AudioFormat format) {
  Close();
  format_ = format;
  session_ = PortAudioSession::Acquire();
  if (!session_) {
    return Result::Fail(u"PortAudio cannot start"_s);
  }
  const auto devices = PortAudioSession::Devices(true);
  if (device_ < 0 || device_ >= int(devices.size())) {
    // The null device: a machine without a sound card (or a number past the last device)
    // captures silence.
    qCDebug(lcCapture) << "no capture device" << device_ << "of" << devices.size();
    // No stream will need PortAudio, so the handle is given back. ring_ stays null, which Read
    // takes as the sign to return plain silence.
    session_.reset();
    return Result::Ok();
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(devices[size_t(device_)]);
  deviceChannels_ = std::min(format.channels, info->maxInputChannels);
  // The device runs at its own rate (hardware often knows only 44.1 or 48 kHz); the stream's
  // rate is reached by our resampler, not by the driver's.
  deviceRate_ = info->defaultSampleRate > 0 ? int(info->defaultSampleRate) : format.sampleRate;
  if (deviceRate_ != format.sampleRate) {
    AVChannelLayout layout{};
    // Both sides get the device's layout: the resampler changes only the rate, and Read maps the
    // channels.
    av_channel_layout_default(&layout, deviceChannels_);
    SwrContext* swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, format.sampleRate, &layout,
                                 AV_SAMPLE_FMT_FLT, deviceRate_, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // Ownership passes before the checks, so a context that fails to initialise is still freed.
    resampler_.reset(swr);
    if (rc < 0 || swr_init(swr) < 0) {
      return Result::Fail(
          u"Cannot convert %1 Hz capture to %2 Hz"_s.arg(deviceRate_).arg(format.sampleRate));
    }
  }
  // The buffer size counts frames at the stream's rate and is scaled to last as long at the
  // device's: 44100 frames of a 44.1 kHz stream become 48000 at 48 kHz. In stereo that is 96000
  // samples, which SpscRing rounds up to 131072.
  const size_t ringFrames =
      size_t(std::max(framesInBuffer_, 1024)) * size_t(deviceRate_) / size_t(format.sampleRate);
  ring_ = std::make_unique<SpscRing<float>>(std::max<size_t>(ringFrames, 1024) *
                                            size_t(deviceChannels_));
  PaStreamParameters in{};
  in.device = devices[size_t(device_)];
  in.channelCount = deviceChannels_;
  in.sampleFormat = paFloat32;
  in.suggestedLatency = latencyMs_ / 1000.0;
  PaStream* stream = nullptr;
  PaError rc = Pa_OpenStream(&stream, &in, nullptr, deviceRate_, paFramesPerBufferUnspecified,
                             paNoFlag, &PortAudioCapture::Callback, this);
  if (rc != paNoError) {
    return Result::Fail(QString::fromUtf8(Pa_GetErrorText(rc)));
  }
  stream_.reset(stream);
  qCDebug(lcCapture) << "capturing" << info->name << deviceChannels_ << "ch at" << deviceRate_
                     << "Hz for a stream at" << format.sampleRate << "Hz";
  rc = Pa_StartStream(stream);
  if (rc != paNoError) {
    stream_.reset();
    return Result::Fail(QString::fromUtf8(Pa_GetErrorText(rc)));
  }
  return Result::Ok();
}

int PortAudioCapture::Callback(const void* input, void*, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
  auto* me = static_cast<PortAudioCapture*>(self);
  if (input != nullptr) {
    // Whole frames only, so the engine side never loses the channel order.
    const size_t dc = size_t(me->deviceChannels_);
    // This thread is the ring's only producer, so room can only grow before the push and Push
    // takes all n frames. Overrun is counted in samples: 512 stereo frames with room for 500 add
    // 24.
    const size_t room = (me->ring_->Capacity() - me->ring_->Available()) / dc;
    const size_t n = std::min<size_t>(frames, room);
    me->ring_->Push(static_cast<const float*>(input), n * dc);
    me->ring_->CountOverrun((frames - n) * dc);
  }
  return paContinue;
}

void PortAudioCapture::Read(float* out, int frames) {
  const size_t want = size_t(std::max(frames, 0));
  const size_t channels = size_t(format_.channels);
  // Silence goes in first, so whatever the code below cannot supply is already zero.
  std::fill(out, out + want * channels, 0.0f);
  if (!ring_ || deviceChannels_ <= 0) {
    return;
  }
  const size_t dc = size_t(deviceChannels_);
  // Frames at the stream's rate, still in the device's channels, gathered in converted_.
  while (converted_.size() / dc < want) {
    const size_t need = want - converted_.size() / dc;
    // The division rounds down, so one frame is added: 441 frames at 44.1 kHz from a 48 kHz device
    // ask for 441 * 48000 / 44100 + 1 = 481.
    const size_t deviceFrames =
        resampler_ ? need * size_t(deviceRate_) / size_t(format_.sampleRate) + 1 : need;
    scratch_.resize(deviceFrames * dc);
    const size_t got = ring_->Pop(scratch_.data(), deviceFrames * dc) / dc;
    // An empty ring ends the gathering, since Read must not wait for the device.
    if (got == 0) {
      break;
    }
    if (!resampler_) {
      converted_.insert(converted_.end(), scratch_.begin(), scratch_.begin() + ptrdiff_t(got * dc));
      continue;
    }
    // An upper bound that includes samples the resampler holds from earlier calls. converted_
    // grows by it and is then cut to what was really made; an error counts as nothing made.
    const int room = swr_get_out_samples(resampler_.get(), int(got));
    const size_t base = converted_.size();
    converted_.resize(base + size_t(std::max(room, 0)) * dc);
    uint8_t* dst = reinterpret_cast<uint8_t*>(converted_.data() + base);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(scratch_.data());
    const int made = swr_convert(resampler_.get(), &dst, room, &src, int(got));
    converted_.resize(base + size_t(std::max(made, 0)) * dc);
  }
  const size_t take = std::min(want, converted_.size() / dc);
  for (size_t f = 0; f < take; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      // A device with fewer channels than the stream repeats its last channel.
      out[f * channels + c] = converted_[f * dc + std::min(c, dc - 1)];
    }
  }
  // Frames beyond this request stay for the next Read; dropping them would leave gaps in the
  // sound.
  converted_.erase(converted_.begin(), converted_.begin() + ptrdiff_t(take * dc));
}

void PortAudioCapture::Close() {
  stream_.reset();  // stops the callback before the ring goes
  ring_.reset();
  resampler_.reset();
  // Leftovers of this stream must not be heard at the start of the next one.
  converted_.clear();
  session_.reset();
}

}  // namespace tw
