#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "broadcast/VolumeSlider.h"
#include "station/Observable.h"

namespace tw {

class BuiltInPlayer;
class EmbeddedPlayer;
class Microphone;
class Monitor;
class Playlist;
class Preview;
class StationSettings;
struct FileHandOffs;

// The local players: the two built-in players (the monitor's and the preview's), the one
// embedded media player they share with the page "Плеер", the choice of player for each, the
// volumes remembered between the sliders, and the page "Плеер" itself. They exist with or
// without a window (headless they play audio only). None of it is stored. Main thread only.
class LocalPlayers : public QObject {
  Q_OBJECT
 public:
  // The items of ComboBoxUsePlayer and ComboBoxUseNetPlayer, by index.
  enum Kind { kBuiltIn = 0, kEmbedded = 1 };
  static QStringList KindItems();

  // sound: the broadcast's sound settings (the playback device, the channel choice); tools:
  // where the file pages' preview goes, filled for as long as the players exist.
  LocalPlayers(const StationSettings& settings, Playlist& playlist, Microphone& sound,
               FileHandOffs& tools, QObject* parent = nullptr);
  ~LocalPlayers() override;

  Observable<int> UsePlayer{kEmbedded};      // ComboBoxUsePlayer: the preview's player
  Observable<int> UseNetPlayer{kEmbedded};   // ComboBoxUseNetPlayer: the monitor's player
  Observable<bool> TrackPreview{false};      // sCheckBox6: the broadcast's tracks in the preview
  Observable<bool> MonitorPanelShown{true};  // sCheckBox3: the monitor panel sPanel16

  // The remembered volumes: DxVolume of the built-in players (-5000 .. 0, hundredths of a
  // decibel), WmpVolume of the embedded one (0 .. 100).
  Observable<int> DxVolume{0};
  Observable<int> WmpVolume{100};

  // The page "Плеер".
  void PlayRadio();   // sBitBtn15 "Воспроизвести радио"
  void StopMedia();   // sBitBtn16 "Остановить"; the radio's stop, the close step
  void PauseMedia();  // sBitBtn17 "Пауза": pause when playing, else play
  void OpenMediaFile(const QString& path);  // sBitBtn18 "Открыть файл...", after its dialog
  void FullScreen();                // sBitBtn20 "На весь экран": only while playing
  Observable<int> PageVolume{100};  // sTrackBar3 (0 .. 100)
  Observable<bool> MediaFullScreen{false};  // the shell shows the video area full screen
  // Start-up: the embedded player's volume from the page's slider.
  void ApplyPageVolume();

  // The radio's calls: the preview follows the track on air (when sCheckBox6 is on), the
  // monitor listens to the stream and stops, the preview of the broadcast's tracks stops.
  void FollowBroadcast(const QString& path);
  void ListenToRadio();
  void StopListening();
  void StopTrackPreview();

  // A slider of a player of that kind moved: the player takes the position, and the kind's
  // remembered volume becomes the player's volume.
  void MoveSlider(Kind kind, BuiltInPlayer& builtIn, int position);

  tw::Monitor& Monitor() { return *monitor_; }
  tw::Preview& Preview() { return *preview_; }
  EmbeddedPlayer& Media() { return *media_; }
  const StationSettings& Settings() const { return settings_; }
  const Microphone& Sound() const { return sound_; }

 signals:
  // The players want a page of the window shown (the monitor's quality settings).
  void ShowPage(const QString& caption);

 private:
  const StationSettings& settings_;
  Microphone& sound_;
  FileHandOffs& tools_;
  std::unique_ptr<EmbeddedPlayer> media_;
  std::unique_ptr<tw::Monitor> monitor_;
  std::unique_ptr<tw::Preview> preview_;
};

}  // namespace tw
