/*
 * Plays one file on the preview's own built-in player or on the shared embedded one, and keeps a
 * single display for both. The path in file_ ties them together: progress from the embedded player
 * reaches the display only while its address equals that path. The choice of player is read when
 * needed, not kept from the start of playback.
 */
#include "broadcast/Preview.h"

#include <QLoggingCategory>
#include <cmath>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "broadcast/TrackInfo.h"
#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "playlist/Playlist.h"
#include "report/TimeText.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPreview, "tw.players.preview", QtInfoMsg)

namespace tw {

Preview::Preview(LocalPlayers& players, QObject* parent)
    : QObject(parent), players_(players), player_(std::make_unique<BuiltInPlayer>()) {
  ResetDisplay();
  connect(player_.get(), &BuiltInPlayer::Progress, this, &Preview::ShowPosition);
  connect(player_.get(), &BuiltInPlayer::Level, this, [this](int level) { Level.Set(level); });
  // The embedded player, while it plays the preview's file, drives the same display.
  EmbeddedPlayer& media = players_.Media();
  connect(&media, &EmbeddedPlayer::Progress, this, [this](double seconds, double length) {
    if (!MediaIsOurs()) {
      return;
    }
    ShowPosition(seconds);
    // A length of 0 leaves the total as it was. The length is rounded to the nearest second and
    // the position down: at the end of 61.6 seconds the bar stands at 61 of 62.
    if (length > 0) {
      const int whole = int(std::lround(length));
      Total.Set(TimeText::GetTime(whole));
      Maximum.Set(whole);
    }
  });
  connect(&media, &EmbeddedPlayer::Level, this, [this](int level) {
    // Zero is let through whatever plays, so the meter can fall after the player has moved to
    // another file.
    if (MediaIsOurs() || level == 0) {
      Level.Set(level);
    }
  });
  connect(player_.get(), &BuiltInPlayer::Failed, this,
          [](const QString& message) { qCWarning(lcPreview) << "preview:" << message; });
  Slider.Position.Observe([this](int position) {
    players_.MoveSlider(BuiltIn() ? LocalPlayers::kBuiltIn : LocalPlayers::kEmbedded, *player_,
                        position);
  });
}

Preview::~Preview() = default;

bool Preview::BuiltIn() const {
  return players_.UsePlayer.Get() == LocalPlayers::kBuiltIn;
}

void Preview::ResetDisplay() {
  Elapsed.Set(TimeText::GetTime(0));
  Total.Set(TimeText::GetTime(0));
  Position.Set(0);
  Level.Set(0);
}

bool Preview::MediaIsOurs() const {
  // Without the check for an empty path, an empty address would match a preview that has no file
  // yet.
  return !BuiltIn() && !file_.isEmpty() && players_.Media().Url() == file_;
}

void Preview::ShowPosition(double seconds) {
  const int whole = int(std::floor(seconds));
  Elapsed.Set(TimeText::GetTime(whole));
  Position.Set(whole);
}

void Preview::PlayPreview(const QString& path) {
  // Set before playback starts, because MediaIsOurs compares against it when the embedded player's
  // signals come in.
  file_ = path;
  if (BuiltIn()) {
    player_->Stop();
    player_->Playback.device = players_.Sound().PlaybackDevice.Get();
    PlayerSource source;
    source.location = path;
    source.loop = true;
    source.channels = channels_;
    player_->Run(source);
    // ShowPosition gets no length, so the total is read from the file here; on the other branch it
    // arrives with the embedded player's Progress.
    const TrackInfo info = TrackInfo::Read(path);
    Total.Set(TimeText::GetTime(info.seconds));
    Maximum.Set(info.seconds);
    Position.Set(0);
    ProgressHint.Set(info.artist + u" - "_s + info.title);
    Slider.Show(BuiltInPlayer::kMinVolume, BuiltInPlayer::kMaxVolume, players_.DxVolume.Get());
    players_.MoveSlider(LocalPlayers::kBuiltIn, *player_, Slider.Position.Get());
  } else {
    players_.OpenMediaFile(path);
    Position.Set(0);
    ProgressHint.Set(tw::Playlist::name(path));
    Slider.Show(0, EmbeddedPlayer::kMaxVolume, players_.WmpVolume.Get());
    players_.MoveSlider(LocalPlayers::kEmbedded, *player_, Slider.Position.Get());
  }
}

void Preview::StopPreview() {
  if (BuiltIn()) {
    player_->Stop();
  } else {
    players_.Media().Stop();
  }
  ResetDisplay();
}

void Preview::StopBuiltIn() {
  // Asks the player itself, not the choice, so a preview begun before the choice changed is
  // stopped too. When nothing runs here, the display is left as it is.
  if (player_->Running()) {
    player_->Stop();
    ResetDisplay();
  }
}

void Preview::PauseResume() {
  if (BuiltIn()) {
    if (player_->Playing()) {
      player_->Pause();
    } else {
      player_->Resume();
    }
    return;
  }
  players_.PauseMedia();
}

void Preview::FollowBroadcast(const QString& path) {
  if (players_.TrackPreview.Get() && !BuiltIn()) {
    PlayPreview(path);
  }
}

bool Preview::IsPlaying() const {
  // BuiltIn is not asked, so a preview still playing after the choice changed counts.
  return player_->Playing() ||
         (!file_.isEmpty() && players_.Media().Url() == file_ && players_.Media().IsPlaying());
}

}  // namespace tw
