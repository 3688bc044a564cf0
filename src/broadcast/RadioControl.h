#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "broadcast/NowPlaying.h"
#include "station/TrackCommands.h"

namespace tw {

class Broadcast;
class IcecastRelay;
struct ListenerChange;
class Microphone;
class PlaylistPlayerList;
class Station;
class RadioPortOutput;
class StationStatusPublisher;
class TrackSequencer;
class Watchdog;

// The radio's start and stop commands, the stream output's events on the station side, and
// the parts of the broadcast the operator drives: track sequencing, the microphone and the
// forced restart. Owns the broadcast and its stream server. Main thread only.
class RadioControl : public QObject, public TrackCommands {
  Q_OBJECT
 public:
  static constexpr char16_t kEmptyPlaylist[] = u"Содержимое трансляции отсутствует.";

  explicit RadioControl(Station& station, QObject* parent = nullptr);
  ~RadioControl() override;

  // Button1, "Старт радио", tray "Воспроизвести"; start-up, the forced restart, remote control.
  void StartRadio();
  // Button2, "Остановить", tray "Остановить"; the close step, remote control.
  void StopRadio();
  // The track commands as the listeners' requests and the remote control call them.
  void NextTrack() override;
  void PreviousTrack() override;
  void PlaySelectedRow() override;

  // "Установленные кодеки": the list as one message.
  void ShowInstalledCodecs();

  bool Playing() const;
  // The radio port the stream server bound in this run (0 while stopped).
  int StreamPort() const;
  // The listener URL: "mms://" + the station address + ":" + the radio port text.
  QString ListenerUrl() const;

  NowPlaying Shown;
  RadioOptions Options;

  Broadcast& Stream() { return *broadcast_; }
  TrackSequencer& Tracks() { return *sequencer_; }
  tw::Microphone& Sound() { return *microphone_; }
  tw::Watchdog& Watchdog() { return *watchdog_; }
  // The feed of an Icecast server from the broadcast's MP3 encoding.
  IcecastRelay& Icecast() { return *icecast_; }
  // What the radio port tells browsers and MP3 players about the station.
  const StationStatusPublisher& Status() const { return *status_; }

 private:
  void Done();
  void ListenersChanged(const ListenerChange& change);
  // The publication's calls: the address record at the start, the failure notice after a
  // forced restart.
  void PublishAtStart();
  void PublishFailureNotice();

  Station& station_;
  std::unique_ptr<PlaylistPlayerList> list_;
  std::unique_ptr<RadioPortOutput> output_;
  std::unique_ptr<Broadcast> broadcast_;  // after the list and the output it uses
  std::unique_ptr<tw::Microphone> microphone_;
  std::unique_ptr<TrackSequencer> sequencer_;
  std::unique_ptr<tw::Watchdog> watchdog_;
  std::unique_ptr<IcecastRelay> icecast_;  // after the broadcast whose MP3 encoding it feeds on
  std::unique_ptr<StationStatusPublisher> status_;  // after the output it publishes to
  quint64 slowDroppedSeen_ = 0;  // the stream server's count at the last listener change
  bool stopping_ = false;        // from the operator's stop to the done event
  int limitObserver_ = 0;
};

}  // namespace tw
