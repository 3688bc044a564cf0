#include "platform/audio/PortAudioCapture.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/audio/NullCapture.h"

extern "C" {
#include <portaudio.h>
#ifdef TW_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef TW_HAVE_JACK
#include <jack/jack.h>
#endif
}

using namespace Qt::StringLiterals;

// The back ends' chatter is debug output, off unless QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcCapture, "tw.audio.capture", QtInfoMsg)

namespace tw {
namespace {

std::mutex gPaMutex;
std::weak_ptr<void> gPaSession;

#ifdef TW_HAVE_ALSA
void AlsaMessage(const char* file, int line, const char*, int, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  qCDebug(lcCapture) << "alsa:" << file << line << text;
}
#endif

// The back ends' probing (no card, no JACK server) is no news for the operator's console.
void QuietBackEnds() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef TW_HAVE_ALSA
    snd_lib_error_set_handler(&AlsaMessage);
#endif
#ifdef TW_HAVE_JACK
    jack_set_error_function([](const char* m) { qCDebug(lcCapture) << "jack:" << m; });
    jack_set_info_function([](const char* m) { qCDebug(lcCapture) << "jack:" << m; });
#endif
    // Probing for JACK must not start a JACK server.
    if (qEnvironmentVariableIsEmpty("JACK_NO_START_SERVER")) {
      qputenv("JACK_NO_START_SERVER", "1");
    }
  });
}

// Pa_Initialize and Pa_Terminate are counted by PortAudio; one shared session serialises them.
std::shared_ptr<void> PortAudioSession() {
  std::lock_guard lock(gPaMutex);
  if (auto s = gPaSession.lock()) {
    return s;
  }
  QuietBackEnds();
  const PaError rc = Pa_Initialize();
  if (rc != paNoError) {
    qCWarning(lcCapture) << "PortAudio:" << Pa_GetErrorText(rc);
    return nullptr;
  }
  std::shared_ptr<void> s(static_cast<void*>(&gPaMutex), [](void*) {
    std::lock_guard inner(gPaMutex);
    Pa_Terminate();
  });
  gPaSession = s;
  return s;
}

// PortAudio's device indexes of the devices with inputs (or outputs), in its order.
std::vector<PaDeviceIndex> Devices(bool input) {
  std::vector<PaDeviceIndex> found;
  const int n = Pa_GetDeviceCount();
  for (int i = 0; i < n; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && (input ? info->maxInputChannels : info->maxOutputChannels) > 0) {
      found.push_back(i);
    }
  }
  return found;
}

QStringList Names(bool input) {
  QStringList names;
  if (auto session = PortAudioSession()) {
    for (PaDeviceIndex i : Devices(input)) {
      names << QString::fromUtf8(Pa_GetDeviceInfo(i)->name);
    }
  }
  if (names.isEmpty()) {
    names << QString::fromUtf16(PortAudioCapture::kNullDeviceName);
  }
  return names;
}

}  // namespace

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
  return Names(true);
}
QStringList PortAudioCapture::PlaybackDevices() {
  return Names(false);
}

int PortAudioCapture::CaptureDeviceCount() {
  auto session = PortAudioSession();
  return session ? int(Devices(true).size()) : 0;
}

std::unique_ptr<CaptureSource> PortAudioCapture::Create(int device, int framesInBuffer,
                                                        int latencyMs) {
  if (device >= 0 && device < CaptureDeviceCount()) {
    return std::make_unique<PortAudioCapture>(device, framesInBuffer, latencyMs);
  }
  return std::make_unique<NullCapture>();
}

Result PortAudioCapture::Open(AudioFormat format) {
  Close();
  format_ = format;
  session_ = PortAudioSession();
  if (!session_) {
    return Result::Fail(u"PortAudio cannot start"_s);
  }
  const auto devices = Devices(true);
  if (device_ < 0 || device_ >= int(devices.size())) {
    return Result::Fail(u"No capture device %1"_s.arg(device_));
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(devices[size_t(device_)]);
  deviceChannels_ = std::min(format.channels, info->maxInputChannels);
  ring_ = std::make_unique<SpscRing<float>>(size_t(std::max(framesInBuffer_, 1024)) *
                                            size_t(deviceChannels_));
  PaStreamParameters in{};
  in.device = devices[size_t(device_)];
  in.channelCount = deviceChannels_;
  in.sampleFormat = paFloat32;
  in.suggestedLatency = latencyMs_ / 1000.0;
  PaStream* stream = nullptr;
  PaError rc = Pa_OpenStream(&stream, &in, nullptr, format.sampleRate, paFramesPerBufferUnspecified,
                             paNoFlag, &PortAudioCapture::Callback, this);
  if (rc != paNoError) {
    return Result::Fail(QString::fromUtf8(Pa_GetErrorText(rc)));
  }
  stream_.reset(stream);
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
  std::fill(out, out + want * channels, 0.0f);
  if (!ring_ || deviceChannels_ <= 0) {
    return;
  }
  const size_t dc = size_t(deviceChannels_);
  scratch_.resize(want * dc);
  const size_t got = ring_->Pop(scratch_.data(), want * dc) / dc;
  for (size_t f = 0; f < got; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      // A device with fewer channels than the stream repeats its last channel.
      out[f * channels + c] = scratch_[f * dc + std::min(c, dc - 1)];
    }
  }
}

void PortAudioCapture::Close() {
  stream_.reset();
  ring_.reset();
  session_.reset();
}

}  // namespace tw
