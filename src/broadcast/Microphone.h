#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/audio/AudioFormat.h"

#include "station/Observable.h"

namespace tw {

class Broadcast;
class Station;

// The microphone toggle, the mixer's two volumes, the level bars, and the capture, playback
// and decoder settings of the sound pages. None of it is stored: every run starts from the
// values below. Main thread only.
class Microphone : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFullVolume = 65535;
  // "Качество звука:" items and the capture buffer (frames) each one sets.
  static constexpr int kQualityFrames[3] = {44100, 32768, 22050};
  // ComboBox3's items, in order; the index is ChannelChoice.
  static QStringList ChannelItems();
  // The decoder channels of a ComboBox3 index (none for an index past the items).
  static std::optional<OutputChannels> ChannelsOf(int choice);
  static QStringList QualityItems();

  explicit Microphone(Broadcast& broadcast, QObject* parent = nullptr);

  // ButtonRecordMode and "Запись с микрофона".
  void Toggle();
  // The microphone's share of the mix as a track starts: the slider while on, else silence.
  void ApplyAtTrackStart();
  // Start-up: the capture and playback device lists, and the names of the chosen ones.
  void EnumerateDevices();
  // A view of the level bars coming onto the screen (true) or leaving it (false): the levels
  // are worked out only while at least one shows them, and fall to 0 when none does.
  void ShowLevels(bool shown);

  Observable<bool> On{false};  // JvLED2 blinks while on
  Observable<QString> ButtonHint{QStringLiteral("Выключить микрофон")};
  Observable<int> MicrophoneVolume{kFullVolume};  // TrackBar6
  Observable<int> MusicVolume{kFullVolume};       // TrackBar3
  Observable<bool> LowerMusic{false};             // sCheckBox4
  Observable<int> LoweredMusicVolume{30000};      // sTrackBar2
  Observable<int> Quality{0};                     // sComboBox6: "Высокое"
  Observable<bool> Echo{false};                   // sCheckBox13
  Observable<int> CaptureDevice{0};               // SpinEdit8
  Observable<QString> CaptureDeviceName;          // Label19
  Observable<int> PlaybackDevice{0};              // SpinEdit2 (monitor and preview outputs)
  Observable<QString> PlaybackDeviceName;         // Label20
  Observable<int> ChannelChoice{3};               // ComboBox3: shows "Mono/Stereo"
  Observable<QStringList> CaptureDevices;
  Observable<QStringList> PlaybackDevices;

  // The LED bars 0..100: ProgressBar2 the playlist, ProgressBar8 the microphone.
  Observable<int> MusicLevel{0};
  Observable<int> MicrophoneLevel{0};

 private:
  Broadcast& broadcast_;
  int musicBeforeLowering_ = kFullVolume;
  int levelViews_ = 0;  // views of the level bars on the screen
};

}  // namespace tw
