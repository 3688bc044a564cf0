/*
 * Times each run and, when the stream ends unasked, arms a single-shot timer whose timeout starts
 * the radio again. StreamDone picks the wait and Restart lengthens it for the next failure.
 */
#include "broadcast/Watchdog.h"

#include <QElapsedTimer>
#include <algorithm>

#include "report/ReportText.h"
#include "station/Station.h"

namespace tw {

Watchdog::Watchdog(Station& station, std::function<void()> start, std::function<void()> notice,
                   QObject* parent)
    : QObject(parent), station_(station), start_(std::move(start)), notice_(std::move(notice)) {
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
  // Clearing the start keeps a second done event from counting the same run again.
  runStartedAt_ = -1;
  if (goodRun) {
    delaySteps_ = kFirstDelaySteps;
  }
  if (!station_.Settings().Radio.RunOnCrash.Get() || station_.State().StoppedByOperator) {
    return;
  }
  timer_.start(NextDelayMs());
}

void Watchdog::Restart() {
  // Checked again because the setting or the operator's stop may have changed during the wait.
  if (!station_.Settings().Radio.RunOnCrash.Get() || station_.State().StoppedByOperator) {
    return;
  }
  // Doubled before start_, so a failure during the start already gets the longer wait; after 32
  // steps comes 60, not 64.
  delaySteps_ = std::min(delaySteps_ * 2, kLongestDelaySteps);
  start_();
  ++station_.Stats().ForcedStartCount;
  emit station_.StatisticsChanged();
  station_.Report().AddAlways(ReportText::ForcedStart(station_.Stats().ForcedStartCount));
  if (notice_) {
    notice_();
  }
}

}  // namespace tw
