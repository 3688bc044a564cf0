#include "broadcast/TrackSequencer.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include "broadcast/Broadcast.h"
#include "broadcast/Microphone.h"
#include "broadcast/NowPlaying.h"
#include "broadcast/NowPlayingAnnouncer.h"
#include "broadcast/TrackInfo.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/system/LocalPath.h"
#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "report/TimeText.h"
#include "settings/StationSettings.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

bool IsAudioFile(const QString& path) {
  AudioDecoder decoder;
  return decoder.Open(path, OutputChannels::AsFile).ok();
}

}  // namespace

TrackSequencer::TrackSequencer(StationSettings& settings, EventReport& report, Playlist& playlist,
                               NowPlayingAnnouncer& announcer, Observable<bool>& stoppedByOperator,
                               Broadcast& broadcast, Microphone& microphone, NowPlaying& shown,
                               RadioOptions& options, QObject* parent)
    : QObject(parent),
      settings_(settings),
      report_(report),
      playlist_(playlist),
      announcer_(announcer),
      stoppedByOperator_(stoppedByOperator),
      broadcast_(broadcast),
      microphone_(microphone),
      shown_(shown),
      options_(options),
      draw_([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }) {
  connect(&broadcast_, &Broadcast::PlayItemChanged, this, &TrackSequencer::ItemChanged);
  // A switch changed, or rows added or removed, while a track plays apply to its end.
  settings_.General.RepeateRadio.Observe([this](bool) { Rechoose(); });
  options_.RandomOrder.Observe([this](bool) { Rechoose(); });
  playlist_.Total.Observe([this](int) { Rechoose(); });
}

void TrackSequencer::Rechoose() {
  if (onAir_ >= 0) {
    ChooseNext(playlist_.Player().CurrentIndex(), false);
  }
}

int TrackSequencer::RandomRow(int count, int justPlayed, const Draw& draw) {
  if (count <= 1) {
    return 0;
  }
  if (justPlayed < 0 || justPlayed >= count) {
    return draw(count);
  }
  // Draw among the count - 1 other rows, then step over the one that just played.
  const int r = draw(count - 1);
  return r >= justPlayed ? r + 1 : r;
}

bool TrackSequencer::Wraps() const {
  return playlist_.Table().Count() >= 2 &&
         (settings_.General.RepeateRadio.Get() || options_.RandomOrder.Get());
}

void TrackSequencer::ApplyWrap() {
  const bool wraps = Wraps();
  broadcast_.SetWrap(wraps);
  broadcast_.SetChoiceAwaited(wraps);
}

void TrackSequencer::RunStarting() {
  stopping_ = false;
  ApplyWrap();
}

void TrackSequencer::RunEnded() {
  stopping_ = false;
  onAir_ = -1;
  broadcast_.SetNextAfterCurrent(-1);
  emit RunOver(stoppedByOperator_.Get());
}

void TrackSequencer::ItemChanged(int index) {
  if (stopping_) {
    return;
  }
  onAir_ = index;
  ChooseNext(index, true);
  TrackStart(index);
}

void TrackSequencer::ChooseNext(int index, bool report) {
  const int count = playlist_.Table().Count();
  ApplyWrap();
  if (index < 0 || index >= count) {
    broadcast_.SetNextAfterCurrent(-1);  // the broadcast may be waiting for an answer
    return;
  }
  const bool repeat = count >= 2 && settings_.General.RepeateRadio.Get();
  const bool random = count >= 2 && options_.RandomOrder.Get();
  // Random order: the row to follow is drawn when this one starts, so the change itself is
  // gapless and no other row is heard first. The list never ends by itself in this order.
  if (random) {
    broadcast_.SetNextAfterCurrent(RandomRow(count, index, draw_));
    return;
  }
  int next = -1;  // the row after; the end after the last
  const int last = count - 1;
  if (repeat && index == last) {
    next = 0;  // the last row plays to its end, then row 0 follows
  } else if (repeat && index == last - 1 && !IsAudioFile(playlist_.Player().Path(last))) {
    // The last row is checked before the engine meets it: an invalid file there is reported
    // and passed over, and the wrap comes now.
    if (report) {
      report_.AddAlways(ReportText::InvalidAudioFile());
    }
    next = 0;
  }
  broadcast_.SetNextAfterCurrent(next);
}

void TrackSequencer::TrackStart(int index) {
  tw::Playlist& playlist = playlist_;
  PlaylistTable& table = playlist.Table();
  const int count = table.Count();
  const QString path = playlist.Player().Path(index);

  microphone_.ApplyAtTrackStart();  // the formats follow the file in the engine
  stoppedByOperator_.Set(false);
  playlist.CurrentFileLabel.Set(path);
  const TrackInfo info = TrackInfo::Read(path);
  const QString artistTitle = info.artist + u" - "_s + info.title;
  playlist.NowPlayingLabel.Set(artistTitle == u" - "_s ? tw::Playlist::name(path) : artistTitle);
  if (count > 0) {
    playlist.NextTrackLabel.Set(table.Row(index + 1 < count ? index + 1 : 0).Title);
  }
  emit TrackOnAir(playlist.NowPlayingLabel.Get(), path);
  broadcast_.Settings().attributes.track = artistTitle;
  shown_.Duration.Set(TimeText::GetTime(info.seconds));
  playlist.Current.Set(index);
  if (index >= 0 && index < count) {
    if (markedRow_ != index) {
      Unmark(markedRow_);
    }
    Unmark(index - 1);
    table.SetIcon(index, PlaylistEntry::Icon::kNowPlaying);
    markedRow_ = index;
  }
  playlist.PositionMaximum.Set(count);
  shown_.Position.Set(index);

  track_ = {info.artist,
            info.title,
            info.album,
            info.year,
            info.genre,
            shown_.Duration.Get(),
            index >= 0 && index < count ? table.Row(index).Rating : u"0"_s};
  announcer_.AnnounceTrackStart(track_);  // when UpdateID3Tags is on

  shown_.Status.Set(QString::fromUtf16(NowPlaying::kPlaying));
  emit TrackForPreview(path);
  shown_.DurationSeconds.Set(info.seconds);
  shown_.Elapsed.Set(0);
  shown_.ElapsedText.Set(TimeText::GetTime(0));

  const QString tray = QString::fromUtf16(NowPlaying::kTrayName);
  shown_.TrayHint.Set(
      options_.TrayTrackInfo.Get() ? playlist.NowPlayingLabel.Get() + u" - "_s + tray : tray);
}

void TrackSequencer::Unmark(int row) {
  PlaylistTable& table = playlist_.Table();
  if (row >= 0 && row < table.Count()) {
    table.SetIcon(row, PlaylistEntry::Icon::kNormal);
  }
}

void TrackSequencer::MoveTo(int row) {
  emit Moving();
  // While the radio plays the move is a track start of its own; stopped, only the index moves.
  broadcast_.SetCurrentIndex(row);
}

void TrackSequencer::Previous() {
  const int current = playlist_.Player().CurrentIndex();
  if (current == 0) {
    return;
  }
  Unmark(current);
  MoveTo(current - 1);
  PreviewCurrent();
}

void TrackSequencer::Next() {
  const int current = playlist_.Player().CurrentIndex();
  if (current >= playlist_.Table().Count() - 1) {
    return;
  }
  Unmark(current);
  MoveTo(current + 1);
  PreviewCurrent();
}

void TrackSequencer::PreviewCurrent() {
  AudioPlayList& player = playlist_.Player();
  emit TrackForPreview(player.Path(player.CurrentIndex()));
}

void TrackSequencer::StartOver() {
  MoveTo(0);
}

void TrackSequencer::PlayRow(int row) {
  tw::Playlist& playlist = playlist_;
  if (row < 0 || row >= playlist.Table().Count()) {
    return;
  }
  const QString path = playlist.Table().Row(row).Path;
  if (!LocalPath::IsFile(path)) {
    report_.Add(ReportCategory::FileNotFound, ReportText::FileNotFound(path));
    return;
  }
  Unmark(playlist.Player().CurrentIndex());
  MoveTo(row);
  stoppedByOperator_.Set(false);
  if (broadcast_.CurrentStatus() == Broadcast::Status::Playing) {
    emit TrackForPreview(path);
  }
}

void TrackSequencer::ResetClock() {
  shown_.Elapsed.Set(0);
  shown_.ElapsedText.Set(QString::fromUtf16(NowPlaying::kStoppedClock));
}

void TrackSequencer::ClockTick() {
  // While a live show has the air the track waits where it paused, and so does its clock.
  if (shown_.Status.Get() != QString::fromUtf16(NowPlaying::kPlaying) ||
      broadcast_.PlaylistWaits()) {
    return;
  }
  shown_.Elapsed.Set(std::min(shown_.Elapsed.Get() + 1, shown_.DurationSeconds.Get()));
  shown_.ElapsedText.Set(TimeText::GetTime(shown_.Elapsed.Get()));
}

NowPlayingTrack TrackSequencer::CurrentTrack() const {
  NowPlayingTrack track = track_;
  // The row a vote rates is the one the player is on.
  const PlaylistTable& table = playlist_.Table();
  const int current = table.Player().CurrentIndex();
  if (current >= 0 && current < table.Count()) {
    track.rating = table.Row(current).Rating;
  }
  return track;
}

}  // namespace tw
