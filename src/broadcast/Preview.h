#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "broadcast/VolumeSlider.h"
#include "platform/audio/AudioFormat.h"
#include "station/Observable.h"

namespace tw {

class BuiltInPlayer;
class LocalPlayers;

// The preview player: one file heard beside the broadcast, on the built-in player (a file
// decoder that loops -> device) or on the embedded one, as ComboBoxUsePlayer chooses; and its
// display beside the address: elapsed Panel27, total Panel28, ProgressBar6 with its hint, the
// volume slider TrackBar5. Main thread only.
class Preview : public QObject {
  Q_OBJECT
 public:
  explicit Preview(LocalPlayers& players, QObject* parent = nullptr);
  ~Preview() override;

  // Plays one file on the preview player ("Прослушать", the file search, the browser, the
  // converter's after-action).
  void PlayPreview(const QString& path);
  // sSpeedButton9, the browser's "Остановить": whichever player is chosen stops (the built-in
  // one is waited for); the display returns to "0:00".
  void StopPreview();
  // sSpeedButton17: pause when playing, otherwise resume (or play).
  void PauseResume();
  // The radio's stop (with sCheckBox6) and the close step: the built-in preview stops and is
  // waited for.
  void StopBuiltIn();
  // The broadcast's own calls (track start, previous, next, play row, radio start): with
  // sCheckBox6 on and the preview's player the embedded one, the file plays there too.
  void FollowBroadcast(const QString& path);
  // Whether a preview of either kind plays, and the file it was given.
  bool IsPlaying() const;
  const QString& File() const { return file_; }

  // The decoder channels of the built-in preview ("Mono/Stereo" until the sound settings'
  // choice changes).
  void SetChannels(OutputChannels channels) { channels_ = channels; }

  Observable<QString> Elapsed;  // Panel27
  Observable<QString> Total;    // Panel28
  Observable<int> Position{0};  // ProgressBar6
  Observable<int> Maximum{0};
  Observable<QString> ProgressHint;  // ProgressBar6's hint: what plays
  Observable<int> Level{0};          // the main panel's preview meter, 0 .. 100
  VolumeSlider Slider;               // TrackBar5

  BuiltInPlayer& Player() { return *player_; }

 private:
  bool BuiltIn() const;
  void ResetDisplay();
  // Whether the embedded player plays this preview's file now.
  bool MediaIsOurs() const;
  void ShowPosition(double seconds);

  LocalPlayers& players_;
  std::unique_ptr<BuiltInPlayer> player_;
  OutputChannels channels_ = OutputChannels::MonoStereo;
  QString file_;
};

}  // namespace tw
