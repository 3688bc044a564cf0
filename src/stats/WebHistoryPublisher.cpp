/*
 * Leads three triggers, a changed play list, a new sample and a new station name, into Refresh,
 * which redraws both documents from the recorder's deques and publishes them together, whichever
 * one changed.
 */
#include "stats/WebHistoryPublisher.h"

#include "stats/Clock.h"
#include "stats/HistoryJson.h"
#include "stats/ListenerSvg.h"
#include "stats/StatsRecorder.h"

namespace tw {

WebHistoryPublisher::WebHistoryPublisher(StatsRecorder& recorder, const Clock& clock,
                                         Observable<QString>& stationName, Publish publish,
                                         QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      clock_(clock),
      stationName_(stationName),
      publish_(std::move(publish)) {
  connect(&recorder_, &StatsRecorder::PlaysChanged, this, &WebHistoryPublisher::Refresh);
  connect(&recorder_, &StatsRecorder::Sampled, this, &WebHistoryPublisher::Refresh);
  nameObserver_ = stationName_.Observe([this](const QString&) { Refresh(); });
}

WebHistoryPublisher::~WebHistoryPublisher() {
  // Qt drops the two signal connections with this object, but the name observer holds a bare this
  // and has to be removed here, so stationName_ must outlive the publisher.
  stationName_.Unobserve(nameObserver_);
}

void WebHistoryPublisher::Refresh() {
  const QDateTime now = clock_.Now();
  publish_(HistoryJson::Body(recorder_.RecentPlays()),
           ListenerSvg::Draw(recorder_.LastDay(), now.toSecsSinceEpoch(), now.offsetFromUtc(),
                             stationName_.Get()));
}

}  // namespace tw
