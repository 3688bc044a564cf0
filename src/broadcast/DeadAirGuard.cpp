#include "broadcast/DeadAirGuard.h"

#include <QFileInfo>

#include "broadcast/Broadcast.h"
#include "report/EventReport.h"
#include "report/ReportText.h"

namespace tw {

DeadAirGuard::DeadAirGuard(Observable<int>& seconds, const Observable<bool>& microphoneOn,
                           EventReport& report, Broadcast& broadcast, Clock clock, QObject* parent)
    : QObject(parent),
      seconds_(seconds),
      microphoneOn_(microphoneOn),
      report_(report),
      broadcast_(broadcast),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
  broadcast_.SetDeadAirSeconds(seconds_.Get());
  observer_ = seconds_.Observe([this](int s) { broadcast_.SetDeadAirSeconds(s); });
  connect(&broadcast_, &Broadcast::DeadAir, this, &DeadAirGuard::Silence);
}

DeadAirGuard::~DeadAirGuard() {
  seconds_.Unobserve(observer_);
}

void DeadAirGuard::Silence() {
  // The engine counts only while the microphone is out of the mix; one the operator turned
  // on since is a presenter's pause, not dead air.
  if (microphoneOn_.Get() || seconds_.Get() <= 0 ||
      broadcast_.CurrentStatus() != Broadcast::Status::Playing) {
    return;
  }
  const auto now = clock_();
  if (lastSkip_ && now - *lastSkip_ < kSkipPause) {
    report_.AddAlways(ReportText::DeadAir(seconds_.Get()));
    return;
  }
  lastSkip_ = now;
  report_.AddAlways(
      ReportText::DeadAirSkipped(seconds_.Get(), QFileInfo(broadcast_.CurrentPath()).fileName()));
  broadcast_.SkipTrack();
}

}  // namespace tw
