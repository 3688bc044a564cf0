/*
 * Owns the embedded media player, the monitor and the preview, and links them to the rest of the
 * station. The constructor does the wiring: the channel choice and the file tools lead to the
 * preview, a coming tag rewrite stops the player that has the file, and the page's volume goes to
 * the media player. Most other methods only pass a request on to one of the three.
 */
#include "broadcast/LocalPlayers.h"

#include <QLoggingCategory>

#include "broadcast/Microphone.h"
#include "broadcast/Monitor.h"
#include "broadcast/Preview.h"
#include "files/FileHandOffs.h"
#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "platform/text/TextToInt.h"
#include "playlist/Playlist.h"
#include "playlist/TagPanel.h"
#include "settings/StationSettings.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLocalPlayers, "tw.players", QtInfoMsg)

namespace tw {

QStringList LocalPlayers::KindItems() {
  return {u"DX Audio Player"_s, u"Windows Media Player"_s};
}

LocalPlayers::LocalPlayers(const StationSettings& settings, Playlist& playlist, Microphone& sound,
                           FileHandOffs& tools, QObject* parent)
    : QObject(parent),
      settings_(settings),
      sound_(sound),
      tools_(tools),
      media_(std::make_unique<EmbeddedPlayer>()) {
  monitor_ = std::make_unique<tw::Monitor>(*this);
  preview_ = std::make_unique<tw::Preview>(*this);
  connect(media_.get(), &EmbeddedPlayer::Failed, this,
          [](const QString& message) { qCWarning(lcLocalPlayers) << "media player:" << message; });
  // Only a change of the sound settings' choice reaches the preview's decoder.
  sound_.ChannelChoice.Observe([this](int choice) {
    // A choice that gives no channels leaves the preview's decoder as it was.
    if (const auto channels = Microphone::ChannelsOf(choice)) {
      preview_->SetChannels(*channels);
    }
  });
  // The file search and the file browser preview through the station's hand-offs.
  tools_.playPreview = [this](const QString& path) { preview_->PlayPreview(path); };
  tools_.stopPreview = [this] { preview_->StopPreview(); };
  // A file whose tags are about to be rewritten is let go by whichever player has it.
  connect(&playlist.Tags(), &TagPanel::FileAboutToBeRewritten, this, [this](const QString& path) {
    // Both players are checked, as both may have the file. Paths are compared as plain text, and
    // the built-in player counts only while it runs.
    BuiltInPlayer& builtIn = preview_->Player();
    if (builtIn.Running() && builtIn.Location() == path) {
      preview_->StopBuiltIn();
    }
    if (media_->Url() == path) {
      StopMedia();
    }
  });
  // A clicked row's length shows in the preview's display while no preview plays.
  connect(&playlist, &tw::Playlist::RowDurationShown, this, [this](const QString& duration) {
    // While a preview plays, Total belongs to it, and a click on another row must not overwrite
    // it.
    if (!preview_->IsPlaying()) {
      preview_->Total.Set(duration);
    }
  });
  PageVolume.Observe([this](int position) {
    media_->SetVolume(position);
    // The volume is read back from the player, so WmpVolume shows what it reports and not the
    // position asked for.
    WmpVolume.Set(media_->Volume());
  });
}

LocalPlayers::~LocalPlayers() {
  // Both functions capture this object, so they must not stay behind in tools_, which has to
  // outlive it.
  tools_.playPreview = nullptr;
  tools_.stopPreview = nullptr;
}

void LocalPlayers::MoveSlider(Kind kind, BuiltInPlayer& builtIn, int position) {
  if (kind == kBuiltIn) {
    builtIn.SetVolume(position);
    DxVolume.Set(builtIn.Volume());
  } else {
    media_->SetVolume(position);
    WmpVolume.Set(media_->Volume());
  }
}

void LocalPlayers::ApplyPageVolume() {
  media_->SetVolume(PageVolume.Get());
}

void LocalPlayers::PlayRadio() {
  OpenMediaFile(u"mms://127.0.0.1:"_s + settings_.Radio.Port.Get());
}

void LocalPlayers::FollowBroadcast(const QString& path) {
  preview_->FollowBroadcast(path);
}

void LocalPlayers::ListenToRadio() {
  monitor_->Listen();
}

void LocalPlayers::StopListening() {
  monitor_->StopListening();
}

void LocalPlayers::StopTrackPreview() {
  // Without TrackPreview set, whatever else the built-in player is playing goes on.
  if (TrackPreview.Get()) {
    preview_->StopBuiltIn();
  }
}

void LocalPlayers::StopMedia() {
  media_->Stop();
  // Stopping also ends full screen, which FullScreen turns on only during play; a pause leaves it
  // as it is.
  MediaFullScreen.Set(false);
}

void LocalPlayers::PauseMedia() {
  // Whatever is not playing goes to Resume, a stopped player included.
  if (media_->IsPlaying()) {
    media_->Pause();
  } else {
    media_->Resume();
  }
}

void LocalPlayers::OpenMediaFile(const QString& path) {
  // A failure is only logged, and the caller learns nothing of it; the player's Failed signal is
  // logged in the same way.
  if (Result played = media_->Play(path); !played) {
    qCWarning(lcLocalPlayers) << "media player:" << played.error();
  }
}

void LocalPlayers::FullScreen() {
  if (media_->IsPlaying()) {
    MediaFullScreen.Set(true);
  }
}

}  // namespace tw
