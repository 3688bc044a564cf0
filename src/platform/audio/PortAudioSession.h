#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tw {

// PortAudio's library-wide set-up, shared by every capture and playback stream: Pa_Initialize
// and Pa_Terminate are counted by PortAudio, and one session held by all streams serialises
// them. Any thread.
class PortAudioSession {
 public:
  // The name shown for the stand-in device when the machine has no such device.
  static constexpr const char16_t* kNullDeviceName = u"null";

  // A handle that keeps PortAudio initialised while it lives; null when PortAudio cannot start.
  static std::shared_ptr<void> Acquire();
  // PortAudio's device indexes of the devices with inputs (or outputs), in its order. Call
  // while holding a session.
  static std::vector<int> Devices(bool input);
  // Names of those devices; the single entry "null" when there is none.
  static QStringList Names(bool input);
  // PortAudio's text for one of its error codes.
  static QString ErrorText(int code);
};

}  // namespace tw
