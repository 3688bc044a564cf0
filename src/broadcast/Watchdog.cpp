#include "broadcast/Watchdog.h"

#include <QElapsedTimer>
#include <algorithm>

#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/StationSettings.h"
#include "station/Statistics.h"

namespace tw {

Watchdog::Watchdog(const StationSettings& settings, EventReport& report, Statistics& stats,
                   const Observable<bool>& stoppedByOperator, std::function<void()> start,
                   std::function<void()> notice, QObject* parent)
    : QObject(parent),
      settings_(settings),
      report_(report),
      stats_(stats),
      stoppedByOperator_(stoppedByOperator),
      start_(std::move(start)),
      notice_(std::move(notice)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &Watchdog::Restart);
  clock_ = [] {
    static QElapsedTimer since;
    if (!since.isValid()) {
      since.start();
    }
    return since.elapsed();
  };
}

void Watchdog::RunStarted() {
  timer_.stop();
  runStartedAt_ = clock_();
}

void Watchdog::StreamDone() {
  const bool goodRun = runStartedAt_ >= 0 && clock_() - runStartedAt_ >= kGoodRunMs;
  runStartedAt_ = -1;
  if (goodRun) {
    delaySteps_ = kFirstDelaySteps;
  }
  if (!settings_.Radio.RunOnCrash.Get() || stoppedByOperator_.Get()) {
    return;
  }
  timer_.start(NextDelayMs());
}

void Watchdog::Restart() {
  if (!settings_.Radio.RunOnCrash.Get() || stoppedByOperator_.Get()) {
    return;
  }
  delaySteps_ = std::min(delaySteps_ * 2, kLongestDelaySteps);
  start_();
  ++stats_.ForcedStartCount;
  stats_.NotifyChanged();
  report_.AddAlways(ReportText::ForcedStart(stats_.ForcedStartCount));
  if (notice_) {
    notice_();
  }
}

}  // namespace tw
