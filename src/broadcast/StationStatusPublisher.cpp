/*
 * Assembles the station's status from settings, the track, the listener count and the history, and
 * sends it to the output when it differs from the last one sent. The setters store their values
 * and call Refresh(), as do the observers of the four texts and of the listener count. The MP3
 * bitrate and the format offers are not observed here, so whoever changes them must call
 * Refresh().
 */
#include "broadcast/StationStatusPublisher.h"

#include <array>

#include "platform/audio/EncodedStream.h"
#include "settings/StationSettings.h"
#include "stream/StreamOutput.h"

namespace tw {
namespace {

// The station texts the status carries, in a fixed order.
std::array<Observable<QString>*, 4> Texts(StationSettings& settings) {
  // The order pairs each text with its observer id: the destructor calls this again and removes id
  // i from text i.
  return {&settings.Radio.RadioName, &settings.Radio.RadioDisc, &settings.Radio.RadioLink,
          &settings.Radio.Genre};
}

}  // namespace

StationStatusPublisher::StationStatusPublisher(StationSettings& settings,
                                               Observable<int>& listeners, StreamOutput& output,
                                               const EncodedStream& mp3)
    : settings_(settings), listeners_(listeners), output_(output), mp3_(mp3) {
  for (Observable<QString>* text : Texts(settings_)) {
    textObservers_.push_back(text->Observe([this](const QString&) { Refresh(); }));
  }
  listenersObserver_ = listeners_.Observe([this](int) { Refresh(); });
  // Gives the output a first status before any broadcast has started.
  Refresh();
}

StationStatusPublisher::~StationStatusPublisher() {
  const auto texts = Texts(settings_);
  for (std::size_t i = 0; i < texts.size() && i < textObservers_.size(); ++i) {
    texts[i]->Unobserve(textObservers_[i]);
  }
  listeners_.Unobserve(listenersObserver_);
}

void StationStatusPublisher::SetNowPlaying(const QString& artist, const QString& title) {
  artist_ = artist;
  title_ = title;
  Refresh();
}

void StationStatusPublisher::SetOnAir(bool on) {
  onAir_ = on;
  Refresh();
}

void StationStatusPublisher::SetHistory(const QByteArray& recentPlays,
                                        const QByteArray& listenerChart) {
  recentPlays_ = recentPlays;
  listenerChart_ = listenerChart;
  Refresh();
}

void StationStatusPublisher::Refresh() {
  const StationSettings& settings = settings_;
  StationStatus status;
  status.name = settings.Radio.RadioName.Get();
  status.description = settings.Radio.RadioDisc.Get();
  status.link = settings.Radio.RadioLink.Get();
  status.genre = settings.Radio.Genre.Get();
  status.artist = artist_;
  status.title = title_;
  status.listeners = listeners_.Get();
  status.onAir = onAir_;
  // Read from the encoding at each refresh, so a new bitrate must be set there before SetOnAir()
  // or Refresh() is called.
  status.mp3Kbps = mp3_.CurrentSettings().kbps;
  const auto& formats = settings.Formats;
  status.offers[IndexOf(StreamFormat::Mp3Low)] = {formats.Mp3Low.Get(), formats.Mp3LowBitrate.Get(),
                                                  0};
  status.offers[IndexOf(StreamFormat::Aac)] = {formats.Aac.Get(), formats.AacBitrate.Get(), 0};
  status.offers[IndexOf(StreamFormat::Opus)] = {formats.Opus.Get(), formats.OpusBitrate.Get(), 0};
  status.recentPlays = recentPlays_;
  status.listenerChart = listenerChart_;
  // The flag lets the first status through even if it equals the default-built published_, which
  // would otherwise count as unchanged.
  if (publishedOnce_ && status == published_) {
    return;
  }
  published_ = status;
  publishedOnce_ = true;
  output_.PublishStatus(published_);
}

}  // namespace tw
