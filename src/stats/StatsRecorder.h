#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>

#include "stats/ListenerSample.h"
#include "stats/MonthlyCsv.h"
#include "stats/PlayRecord.h"

namespace tw {

class AudienceCounts;
class Clock;

// The station's memory of its audience: a sample of the listeners every minute into
// stats/listeners-YYYY-MM.csv, and every track that went on air, with how it ended and the
// listeners it kept or lost, into stats/plays-YYYY-MM.csv. It keeps the last 20 plays and the
// last 24 hours of samples for the pages that show them, and reads both back at start.
//
// Thread contract: main thread only. A write that fails is told once (WriteFailed) until a
// write succeeds again; the history never stops the station.
class StatsRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRecentPlays = 20;
  static constexpr int kSampleIntervalMs = 60'000;
  static constexpr qint64 kDaySeconds = 24 * 3600;

  StatsRecorder(const Clock& clock, const QString& stationFolder, const AudienceCounts& counts,
                QObject* parent = nullptr);
  ~StatsRecorder() override;

  // stats/ in the station folder.
  const QString& Folder() const { return folder_; }

  // Reads the recent plays and the last day's samples back, and samples every minute from now.
  void Start();
  // Stops the minute's samples; a track on air ends as the operator's.
  void Stop();
  // One sample of the listeners now (the minute's tick).
  void Sample();

  // A track went on air: the one before it ends, by the cause noted for it (to its end when
  // none was).
  void TrackStarted(const QString& title, const QString& path);
  // Why the track on air will end when it next leaves; the first cause noted counts.
  void NoteEnd(TrackEnd cause);
  // A move of the playlist is starting another track: noted as the operator's unless a caller
  // is moving it (MoveBy).
  void Moving();
  // A caller's move is under way until MoveDone: its cause counts only if the move happens, so
  // a move that does nothing (past the last row) leaves the track's natural end alone.
  void MoveBy(TrackEnd cause) { mover_ = cause; }
  void MoveDone() { mover_.reset(); }
  // The broadcast stopped: the track on air ends by the cause noted for it, else by cause (the
  // operator's stop, or the list's end).
  void AirEnded(TrackEnd cause = TrackEnd::Operator);
  // A file of the playlist could not be played: the track on air when it is that file (it
  // ends as failed when it leaves), else a play of its own that ended at once.
  void TrackFailed(const QString& path);
  // A listener's rating of the track on air, and its rating after it.
  void VoteCounted(int rating);
  // A listener asked for another track while this one played.
  void RequestCounted();

  // The last plays, the newest last.
  const std::deque<PlayRecord>& RecentPlays() const { return recent_; }
  // The samples of the last 24 hours, oldest first.
  const std::deque<ListenerSample>& LastDay() const { return lastDay_; }

 signals:
  void PlaysChanged();
  void Sampled();
  void WriteFailed(const QString& error);

 private:
  void EndPlay(TrackEnd cause);
  void Remember(PlayRecord play);
  void Written(const Result& result);
  void LoadBack();

  const Clock& clock_;
  const AudienceCounts& counts_;
  QString folder_;
  MonthlyCsv listeners_;
  MonthlyCsv plays_;
  QTimer timer_;
  std::optional<PlayRecord> onAir_;
  std::optional<TrackEnd> cause_;
  std::optional<TrackEnd> mover_;
  std::deque<PlayRecord> recent_;
  std::deque<ListenerSample> lastDay_;
  bool failing_ = false;
};

}  // namespace tw
