#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "broadcast/VolumeSlider.h"
#include "station/Observable.h"

namespace tw {

class BuiltInPlayer;
class LocalPlayers;

// The monitor: the station's own stream heard as a listener hears it, on the built-in player
// (stream reader -> level meter -> channel swap -> device) or on the embedded one, as
// ComboBoxUseNetPlayer chooses; its panel sPanel16 with the volume slider sTrackBar1, the
// level bar ProgressBar7, and the quality settings of the group "Качество звука встроенных
// проигрывателей", which reach this graph only. Main thread only.
class Monitor : public QObject {
  Q_OBJECT
 public:
  // The quality buttons, in the group's order, each with its field.
  enum Quality {
    kFramesInBuffer,   // Button13a, sEdit7
    kLatency,          // Button25, sEdit8
    kPollingInterval,  // Button26, sEdit9
    kSpeedFactor,      // Button27, sEdit10
    kMaxWait,          // Button29, sEdit12
    kBufferingTime,    // Button13b, sEdit1
    kQualityCount
  };

  explicit Monitor(LocalPlayers& players, QObject* parent = nullptr);
  ~Monitor() override;

  // Plays a network stream on the monitor's player.
  void PlayNet(const QString& url);
  // "Включить прослушивание" (N106, sSpeedButton15); the radio's start with PlayOnStart:
  // the own stream at "mms://localhost:" + the radio port.
  void Listen();
  // "Остановить прослушивание" (N107, sSpeedButton16); the radio's stop. The built-in player
  // is stopped and waited for.
  void StopListening();
  // "Настройки качества" (sButton1): the settings page "Параметры звука".
  void ShowQualitySettings();

  // A quality button: its field read with TextToInt, applied to the monitor's graph at once
  // (from its next stream on).
  void ApplyQuality(Quality which);
  Observable<QString>& QualityField(Quality which) { return fields_[which]; }

  VolumeSlider Slider;       // sTrackBar1
  Observable<int> Level{0};  // ProgressBar7

  BuiltInPlayer& Player() { return *player_; }

 private:
  bool BuiltIn() const;

  LocalPlayers& players_;
  QString mediaUrl_;  // what the monitor gave the embedded player last
  std::unique_ptr<BuiltInPlayer> player_;
  Observable<QString> fields_[kQualityCount];
};

}  // namespace tw
