#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "station/Observable.h"

namespace tw {

class EventReport;
class StationSettings;
class Statistics;

// The forced restart after a stream that ended without the operator's stop. A restart that
// fails again waits longer each time (1 s, 2 s, 4 s ... 60 s), so a station whose output
// keeps failing does not spin; a run that played for a minute brings the wait back to 1 s.
// Main thread only.
class Watchdog : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFirstDelaySteps = 1;
  static constexpr int kLongestDelaySteps = 60;
  // A run at least this long counts as a good one.
  static constexpr qint64 kGoodRunMs = 60000;
  // Milliseconds on a monotonic clock.
  using Clock = std::function<qint64()>;

  // stoppedByOperator: no restart follows the operator's stop. start runs the whole radio
  // start; notice publishes the failure notice.
  Watchdog(const StationSettings& settings, EventReport& report, Statistics& stats,
           const Observable<bool>& stoppedByOperator, std::function<void()> start,
           std::function<void()> notice, QObject* parent = nullptr);

  // Tests: the length of one delay step (1000 ms) and the clock that times a run.
  void SetStepMs(int ms) { stepMs_ = ms; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // The radio started (by anyone): a pending restart is dropped, the run's time starts.
  void RunStarted();
  // The operator stopped the radio: a pending restart is dropped.
  void OperatorStopped() { timer_.stop(); }
  // The stream output's done event.
  void StreamDone();

  bool RestartPending() const { return timer_.isActive(); }
  // The wait before the next restart, in milliseconds.
  int NextDelayMs() const { return delaySteps_ * stepMs_; }

 private:
  void Restart();

  const StationSettings& settings_;
  EventReport& report_;
  Statistics& stats_;
  const Observable<bool>& stoppedByOperator_;
  std::function<void()> start_;
  std::function<void()> notice_;
  QTimer timer_;
  Clock clock_;
  int stepMs_ = 1000;
  int delaySteps_ = kFirstDelaySteps;
  qint64 runStartedAt_ = -1;
};

}  // namespace tw
