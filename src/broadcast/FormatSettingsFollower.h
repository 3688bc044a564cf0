#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "platform/audio/StreamFormat.h"

namespace tw {

class StationSettings;

// Takes the operator's changes of the [Formats] settings into a running broadcast: a format
// switched on or off is told at once; a bitrate is told once the operator has stopped changing
// it for a moment, so that stepping a spin box from 64 to 96 renews each encoder once, not
// thirty-two times.
//
// Thread contract: main thread only.
class FormatSettingsFollower : public QObject {
  Q_OBJECT
 public:
  // How long a bitrate must stay unchanged before it is applied.
  static constexpr int kSettleMs = 1000;

  FormatSettingsFollower(StationSettings& settings, std::function<void()> bitratesChanged,
                         std::function<void(StreamFormat)> switched, QObject* parent = nullptr);
  ~FormatSettingsFollower() override;
  FormatSettingsFollower(const FormatSettingsFollower&) = delete;
  FormatSettingsFollower& operator=(const FormatSettingsFollower&) = delete;

 private:
  StationSettings& settings_;
  QTimer settle_;
  std::array<int, 3> switchObservers_{};
  std::array<int, 3> bitrateObservers_{};
};

}  // namespace tw
