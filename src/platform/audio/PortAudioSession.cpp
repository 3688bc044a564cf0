/*
 * Shares one initialised PortAudio among all who ask for it. Acquire hands out copies of a single
 * handle, remembered only weakly in gPaSession, so PortAudio shuts down when the last holder lets
 * go. gPaMutex guards both set-up and shutdown.
 */
#include "platform/audio/PortAudioSession.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <portaudio.h>
#ifdef TW_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef TW_HAVE_JACK
#include <jack/jack.h>
#endif
}

// The back ends' chatter is debug output, off unless QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcPortAudio, "tw.audio.portaudio", QtInfoMsg)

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
  qCDebug(lcPortAudio) << "alsa:" << file << line << text;
}
#endif

// The back ends' probing (no card, no JACK server) is no news for the operator's console.
void QuietBackEnds() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef TW_HAVE_ALSA
    // Set before Pa_Initialize, whose probing causes the messages.
    snd_lib_error_set_handler(&AlsaMessage);
#endif
#ifdef TW_HAVE_JACK
    jack_set_error_function([](const char* m) { qCDebug(lcPortAudio) << "jack:" << m; });
    jack_set_info_function([](const char* m) { qCDebug(lcPortAudio) << "jack:" << m; });
#endif
    // Probing for JACK must not start a JACK server.
    if (qEnvironmentVariableIsEmpty("JACK_NO_START_SERVER")) {
      // A value already set in the environment is left alone.
      qputenv("JACK_NO_START_SERVER", "1");
    }
  });
}

}  // namespace

std::shared_ptr<void> PortAudioSession::Acquire() {
  std::lock_guard lock(gPaMutex);
  if (auto s = gPaSession.lock()) {
    return s;
  }
  QuietBackEnds();
  const PaError rc = Pa_Initialize();
  if (rc != paNoError) {
    qCWarning(lcPortAudio) << "PortAudio:" << Pa_GetErrorText(rc);
    return nullptr;
  }
  // The mutex's address only makes the handle non-null; nothing is freed through it. The deleter
  // takes gPaMutex, so a last handle must never be dropped while that is held. If another thread
  // initialises PortAudio just before this Pa_Terminate, PortAudio's own count keeps it running.
  std::shared_ptr<void> s(static_cast<void*>(&gPaMutex), [](void*) {
    std::lock_guard inner(gPaMutex);
    Pa_Terminate();
  });
  gPaSession = s;
  return s;
}

std::vector<int> PortAudioSession::Devices(bool input) {
  std::vector<int> found;
  const int n = Pa_GetDeviceCount();
  for (int i = 0; i < n; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && (input ? info->maxInputChannels : info->maxOutputChannels) > 0) {
      // A device number elsewhere is a position in this list: if only devices 1 and 2 have inputs,
      // capture device 0 is PortAudio's 1.
      found.push_back(i);
    }
  }
  return found;
}

QStringList PortAudioSession::Names(bool input) {
  QStringList names;
  if (auto session = Acquire()) {
    for (int i : Devices(input)) {
      names << QString::fromUtf8(Pa_GetDeviceInfo(i)->name);
    }
  }
  if (names.isEmpty()) {
    names << QString::fromUtf16(kNullDeviceName);
  }
  return names;
}

QString PortAudioSession::ErrorText(int code) {
  return QString::fromUtf8(Pa_GetErrorText(code));
}

}  // namespace tw
