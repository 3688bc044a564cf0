/*
 * Keeps at most one open play in onAir_ and closes it through EndPlay, which writes its line, adds
 * it to recent_ and tells the pages. cause_ holds the first reason noted for the open play, and
 * mover_ the caller whose command is running. Samples take a path of their own, from the timer to
 * listeners_ and lastDay_. Start refills both deques from the files before the timer runs.
 */
#include "stats/StatsRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "stats/AudienceCounts.h"
#include "stats/Clock.h"
#include "stats/HistoryFiles.h"
#include "stats/IsoTime.h"
#include "stats/ListenerCsv.h"
#include "stats/PlayCsv.h"

namespace tw {

namespace {

const QString kListeners = QStringLiteral("listeners");
const QString kPlays = QStringLiteral("plays");

// How far back the start looks for the last plays: this month's file and the one before.
constexpr qint64 kPlaysLookBack = 31 * 24 * 3600;

}  // namespace

StatsRecorder::StatsRecorder(const Clock& clock, const QString& stationFolder,
                             const AudienceCounts& counts, QObject* parent)
    : QObject(parent),
      clock_(clock),
      counts_(counts),
      folder_(QDir(stationFolder).filePath(QStringLiteral("stats"))),
      listeners_(folder_, kListeners, ListenerCsv::kHeader),
      plays_(folder_, kPlays, PlayCsv::kHeader) {
  timer_.setInterval(kSampleIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &StatsRecorder::Sample);
}

StatsRecorder::~StatsRecorder() = default;

void StatsRecorder::Start() {
  LoadBack();
  timer_.start();
}

void StatsRecorder::Stop() {
  timer_.stop();
  AirEnded();
}

void StatsRecorder::LoadBack() {
  const qint64 now = clock_.Now().toSecsSinceEpoch();
  lastDay_.clear();
  for (const QString& path : HistoryFiles::Covering(folder_, kListeners, now - kDaySeconds, now)) {
    HistoryFiles::ReadLines(path, [&](QByteArrayView line) {
      const std::optional<ListenerSample> sample = ListenerCsv::Parse(line);
      // The same window as the trimming in Sample, open at its old edge: with now at 100000, a
      // sample of 13600 is left out and one of 13601 is kept.
      if (sample && sample->time > now - kDaySeconds && sample->time <= now) {
        lastDay_.push_back(*sample);
      }
    });
  }
  // Sample trims from the front and stops at the first sample young enough, so the deque has to be
  // in time order.
  std::stable_sort(lastDay_.begin(), lastDay_.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  recent_.clear();
  for (const QString& path : HistoryFiles::Covering(folder_, kPlays, now - kPlaysLookBack, now)) {
    HistoryFiles::ReadLines(path, [&](QByteArrayView line) {
      // The look-back only picks the files. Plays are not filtered by time or sorted: Remember
      // drops the oldest read, so the last 20 read stay.
      if (std::optional<PlayRecord> play = PlayCsv::Parse(line)) {
        Remember(std::move(*play));
      }
    });
  }
  emit PlaysChanged();
}

void StatsRecorder::Sample() {
  const QDateTime now = clock_.Now();
  ListenerSample sample = counts_.Counts();
  sample.time = now.toSecsSinceEpoch();
  // A failed write does not keep the sample out of lastDay_, so the chart goes on without the
  // disk.
  Written(listeners_.Append(now, ListenerCsv::Line(now, sample)));
  lastDay_.push_back(sample);
  while (!lastDay_.empty() && lastDay_.front().time <= sample.time - kDaySeconds) {
    lastDay_.pop_front();
  }
  emit Sampled();
}

void StatsRecorder::TrackStarted(const QString& title, const QString& path) {
  // Must come before onAir_ is replaced, or the previous play would be lost unwritten. It does
  // nothing but clear cause_ when nothing is on air.
  EndPlay(cause_.value_or(TrackEnd::Finished));
  const QDateTime now = clock_.Now();
  PlayRecord play;
  play.start = now.toSecsSinceEpoch();
  play.offset = now.offsetFromUtc();
  play.title = title;
  play.path = path;
  play.listenersAtStart = counts_.Counts().Stream();
  onAir_ = std::move(play);
}

void StatsRecorder::NoteEnd(TrackEnd cause) {
  // With nothing on air a cause is dropped, as it would otherwise be charged to the next track.
  if (onAir_ && !cause_) {
    cause_ = cause;
  }
}

void StatsRecorder::Moving() {
  NoteEnd(mover_.value_or(TrackEnd::Operator));
}

void StatsRecorder::AirEnded(TrackEnd cause) {
  EndPlay(cause_.value_or(cause));
}

void StatsRecorder::TrackFailed(const QString& path) {
  if (onAir_ && onAir_->path == path) {
    NoteEnd(TrackEnd::Failed);
    return;
  }
  // Whatever is on air goes on; the failed file is a play of no length beside it.
  std::optional<PlayRecord> onAir = std::move(onAir_);
  // Saved because EndPlay, called twice below, clears cause_, and the track still on air needs it
  // later.
  const std::optional<TrackEnd> cause = cause_;
  // A moved-from optional still holds a value, so without this reset TrackStarted would end and
  // write an emptied record.
  onAir_.reset();
  TrackStarted(QFileInfo(path).completeBaseName(), path);
  EndPlay(TrackEnd::Failed);
  onAir_ = std::move(onAir);
  cause_ = cause;
}

void StatsRecorder::VoteCounted(int rating) {
  if (onAir_) {
    ++onAir_->votes;
    onAir_->rating = rating;
  }
}

void StatsRecorder::RequestCounted() {
  if (onAir_) {
    ++onAir_->requests;
  }
}

void StatsRecorder::EndPlay(TrackEnd cause) {
  cause_.reset();
  if (!onAir_) {
    return;
  }
  PlayRecord play = std::move(*onAir_);
  onAir_.reset();
  const QDateTime now = clock_.Now();
  // If the clock was set back during the play, the length becomes 0: start 1000 and now 940 give
  // end 1000. PlayCsv::Parse would refuse an end before the start.
  play.end = std::max(play.start, now.toSecsSinceEpoch());
  play.ended = cause;
  play.listenersAtEnd = counts_.Counts().Stream();
  // The file of the month the track started in, as its line's times are in that offset.
  Written(plays_.Append(IsoTime::FromEpoch(play.start, play.offset), PlayCsv::Line(play)));
  Remember(std::move(play));
  emit PlaysChanged();
}

void StatsRecorder::Remember(PlayRecord play) {
  recent_.push_back(std::move(play));
  if (recent_.size() > kRecentPlays) {
    recent_.pop_front();
  }
}

// One flag serves both histories, so a success in either lets the next failure of either be told.
void StatsRecorder::Written(const Result& result) {
  if (result) {
    failing_ = false;
  } else if (!failing_) {
    failing_ = true;
    emit WriteFailed(result.error());
  }
}

}  // namespace tw
