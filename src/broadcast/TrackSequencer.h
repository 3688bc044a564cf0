#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "chat/NowPlayingTrack.h"
#include "station/Observable.h"

namespace tw {

class Broadcast;
class EventReport;
class Microphone;
class NowPlayingAnnouncer;
class Playlist;
class StationSettings;
struct NowPlaying;
struct RadioOptions;

// What happens each time a row becomes the track on air (the repeat check, then the
// track-start routine), the commands that move the playlist, and the track clock.
// Main thread only.
class TrackSequencer : public QObject {
  Q_OBJECT
 public:
  // A draw in 0..bound-1 (bound >= 1); tests give their own.
  using Draw = std::function<int(int bound)>;

  // stoppedByOperator: set by the operator's stop, cleared by each track start.
  TrackSequencer(StationSettings& settings, EventReport& report, Playlist& playlist,
                 NowPlayingAnnouncer& announcer, Observable<bool>& stoppedByOperator,
                 Broadcast& broadcast, Microphone& microphone, NowPlaying& shown,
                 RadioOptions& options, QObject* parent = nullptr);

  // The row to follow one that ends in random order: uniform among all rows but the one that
  // just played (row 0 when there is only one).
  static int RandomRow(int count, int justPlayed, const Draw& draw);
  void SetDraw(Draw draw) { draw_ = std::move(draw); }

  // The broadcast is about to run, or has ended: the next item is the start of a run.
  void RunStarting();
  void RunEnded();
  // The operator's stop: item changes the engine sent before it ended are stale, and one of
  // them must not clear StoppedByOperator (the forced restart would follow the stop).
  void RunStopping() { stopping_ = true; }

  void Previous();   // Button16, "Предыдущий трек"
  void Next();       // Button17, "Следующий трек"
  void StartOver();  // "Начать сначала"
  void PlayRow(int row);  // a double click, "Воспроизвести в радио"; -1: no row selected
  void ResetClock();  // the stop's reset of the track clock
  void ClockTick();   // once a second (the station's TimerPlay)

  // The track on air as the now-playing record carries it.
  // The track on air as its start described it, with its playlist row's rating as it is now
  // (a listener's vote changes it during the track).
  NowPlayingTrack CurrentTrack() const;

 signals:
  // A track went on air: its title as shown and its file.
  void TrackOnAir(const QString& title, const QString& path);
  // A move of the playlist is about to start another track (the operator's, unless its
  // caller said otherwise first).
  void Moving();
  // The run ended; byOperator: by the operator's stop.
  void RunOver(bool byOperator);
  // The file on air, for the preview player to follow when sCheckBox6 is on.
  void TrackForPreview(const QString& path);

 private:
  void ItemChanged(int index);
  // Repeat and random order: the row that follows this one when it ends. With repeat, the
  // start of the row before the last checks the last row's file and wraps past it when it is
  // invalid. report: the check of an item change (it reports an invalid last file), not of a
  // switch being changed.
  void ChooseNext(int index, bool report);
  void Rechoose();
  // Whether the list goes on at row 0 after its last row (repeat or random order, two rows).
  bool Wraps() const;
  // Tells the broadcast whether the list wraps; while it does, the row to follow is chosen
  // here at each item change, and the broadcast waits for that choice.
  void ApplyWrap();
  void TrackStart(int index);
  // Moves the playlist source; while the radio plays the move is a track start of its own.
  void MoveTo(int row);
  // With sCheckBox6, the new current row's file in the preview player as well.
  void PreviewCurrent();
  void Unmark(int row);

  StationSettings& settings_;
  EventReport& report_;
  Playlist& playlist_;
  NowPlayingAnnouncer& announcer_;
  Observable<bool>& stoppedByOperator_;
  Broadcast& broadcast_;
  Microphone& microphone_;
  NowPlaying& shown_;
  RadioOptions& options_;
  Draw draw_;
  bool stopping_ = false;
  int onAir_ = -1;      // the row of the last item change of this run
  int markedRow_ = -1;  // the row carrying the playing marker
  NowPlayingTrack track_;
};

}  // namespace tw
