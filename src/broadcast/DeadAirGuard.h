#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "station/Observable.h"

namespace tw {

class Broadcast;
class EventReport;

// The dead-air guard: each time the broadcast mix has been silent for the set seconds while
// the microphone is off, a report line, and the track on air is skipped. A silence within a
// minute of the last skip is only reported, so a run of silent files is not torn through in
// seconds and the operator still hears of each. Main thread only.
class DeadAirGuard : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kSkipPause{60};

  // seconds: the guard's setting (0: off), handed to the broadcast as it changes.
  DeadAirGuard(Observable<int>& seconds, const Observable<bool>& microphoneOn, EventReport& report,
               Broadcast& broadcast, Clock clock = {}, QObject* parent = nullptr);
  ~DeadAirGuard() override;

  // The broadcast's DeadAir.
  void Silence();

 private:
  Observable<int>& seconds_;
  const Observable<bool>& microphoneOn_;
  EventReport& report_;
  Broadcast& broadcast_;
  Clock clock_;
  int observer_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastSkip_;
};

}  // namespace tw
