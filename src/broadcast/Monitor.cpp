/*
 * Plays a network stream on one of two players: a built-in one owned here, or the embedded one
 * reached through players_. The choice is read afresh whenever it is needed, so starting, stopping
 * and slider moves act on the player chosen at that moment. Levels from both players end in one
 * Level value, and the quality fields stay plain text until ApplyQuality parses one into the
 * built-in player's settings.
 */
#include "broadcast/Monitor.h"

#include <QLoggingCategory>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "platform/text/TextToInt.h"
#include "settings/StationSettings.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMonitor, "tw.players.monitor", QtInfoMsg)

namespace tw {

Monitor::Monitor(LocalPlayers& players, QObject* parent)
    : QObject(parent), players_(players), player_(std::make_unique<BuiltInPlayer>()) {
  // The graph's creation settings are the player's defaults (latency and polling 170 ms,
  // 44100 frames in buffer, speed 1, buffering 2 s, maximum wait 30000 ms).
  // The fields' texts at start; the graph keeps its creation settings until a button is pressed.
  static constexpr const char16_t* kStartTexts[kQualityCount] = {u"32768", u"200",   u"200",
                                                                 u"1",     u"30000", u"2"};
  // The texts stand in the order of the enum Quality, since ApplyQuality finds the field by that
  // index.
  for (int i = 0; i < kQualityCount; ++i) {
    fields_[i].Set(QString::fromUtf16(kStartTexts[i]));
  }
  connect(player_.get(), &BuiltInPlayer::Level, this, [this](int level) { Level.Set(level); });
  // The embedded player's meter while it plays the monitor's stream.
  connect(&players_.Media(), &EmbeddedPlayer::Level, this, [this](int level) {
    // The embedded player is shared, so a level counts only while its address is the monitor's.
    // Zero passes from any source so that the bar can fall: with another file loaded, 40 is
    // dropped and 0 is shown.
    if (level == 0 || (!BuiltIn() && !mediaUrl_.isEmpty() && players_.Media().Url() == mediaUrl_)) {
      Level.Set(level);
    }
  });
  connect(player_.get(), &BuiltInPlayer::Failed, this,
          [](const QString& message) { qCWarning(lcMonitor) << "monitor:" << message; });
  Slider.Position.Observe([this](int position) {
    players_.MoveSlider(BuiltIn() ? LocalPlayers::kBuiltIn : LocalPlayers::kEmbedded, *player_,
                        position);
  });
}

// Defined here, where BuiltInPlayer is complete, because unique_ptr must delete it.
Monitor::~Monitor() = default;

bool Monitor::BuiltIn() const {
  return players_.UseNetPlayer.Get() == LocalPlayers::kBuiltIn;
}

void Monitor::PlayNet(const QString& url) {
  if (BuiltIn()) {
    player_->Playback.device = players_.Sound().PlaybackDevice.Get();
    PlayerSource source;
    source.location = url;
    source.stream = true;
    source.channels = OutputChannels::AsFile;
    source.swapChannels = true;
    player_->Run(source);
    // The slider first gets the range and the remembered volume; the direct call then hands its
    // position to the player without relying on a change notice.
    Slider.Show(BuiltInPlayer::kMinVolume, BuiltInPlayer::kMaxVolume, players_.DxVolume.Get());
    players_.MoveSlider(LocalPlayers::kBuiltIn, *player_, Slider.Position.Get());
  } else {
    // Stored before opening, so that level reports for the new stream can already be matched.
    mediaUrl_ = url;
    players_.OpenMediaFile(url);
    Slider.Show(0, EmbeddedPlayer::kMaxVolume, players_.WmpVolume.Get());
    players_.MoveSlider(LocalPlayers::kEmbedded, *player_, Slider.Position.Get());
  }
}

void Monitor::Listen() {
  PlayNet(u"mms://localhost:"_s + players_.Settings().Radio.Port.Get());
}

void Monitor::StopListening() {
  if (BuiltIn()) {
    player_->Stop();
    Level.Set(0);
  } else {
    players_.Media().Stop();
  }
}

void Monitor::ShowQualitySettings() {
  emit players_.ShowPage(u"Настройки"_s);
  emit players_.ShowPage(u"Параметры звука"_s);
}

void Monitor::ApplyQuality(Quality which) {
  // Also keeps out kQualityCount, which is a size and has no entry in fields_.
  if (which < 0 || which >= kQualityCount) {
    return;
  }
  const int value = TextToInt(fields_[which].Get());
  switch (which) {
    case kFramesInBuffer:
      player_->Playback.framesInBuffer = value;
      break;
    case kLatency:
      player_->Playback.latencyMs = value;
      break;
    case kPollingInterval:
      player_->Playback.pollingIntervalMs = value;
      break;
    case kSpeedFactor:
      player_->SpeedFactor = value;
      break;
    case kMaxWait:
      player_->Reading.maxWaitMs = value;
      break;
    case kBufferingTime:
      player_->Reading.bufferingSeconds = value;
      break;
    case kQualityCount:
      break;
  }
}

}  // namespace tw
