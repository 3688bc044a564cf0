/*
 * Binds the switch and the bitrate of three formats to two callbacks: a switch change goes
 * straight through, a bitrate change goes by one shared single-shot timer. KeysOf fixes the order
 * of the formats, and both observer arrays are indexed by it.
 */
#include "broadcast/FormatSettingsFollower.h"

#include "settings/StationSettings.h"

namespace tw {
namespace {

struct Keys {
  StreamFormat format;
  Observable<bool>* on;
  Observable<int>* kbps;
};

std::array<Keys, 3> KeysOf(StationSettings& s) {
  auto& f = s.Formats;
  return {{{StreamFormat::Opus, &f.Opus, &f.OpusBitrate},
           {StreamFormat::Aac, &f.Aac, &f.AacBitrate},
           {StreamFormat::Mp3Low, &f.Mp3Low, &f.Mp3LowBitrate}}};
}

}  // namespace

FormatSettingsFollower::FormatSettingsFollower(StationSettings& settings,
                                               std::function<void()> bitratesChanged,
                                               std::function<void(StreamFormat)> switched,
                                               QObject* parent)
    : QObject(parent), settings_(settings) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, std::move(bitratesChanged));
  const auto keys = KeysOf(settings_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const StreamFormat f = keys[i].format;
    switchObservers_[i] = keys[i].on->Observe([switched, f](bool) { switched(f); });
    // Starting a running timer begins the wait again: changes at 0, 400 and 900 ms, of whichever
    // formats, give one call at 1900 ms.
    bitrateObservers_[i] = keys[i].kbps->Observe([this](int) { settle_.start(); });
  }
}

FormatSettingsFollower::~FormatSettingsFollower() {
  // The settings must still exist here; the bitrate observers hold this object and its timer.
  const auto keys = KeysOf(settings_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i].on->Unobserve(switchObservers_[i]);
    keys[i].kbps->Unobserve(bitrateObservers_[i]);
  }
}

}  // namespace tw
