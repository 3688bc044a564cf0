#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "station/Observable.h"

namespace tw {

class Clock;
class StatsRecorder;

// Draws the history the radio port serves whenever it changes: the recent plays as
// /history.json's body at each play, the day's listeners as /listeners.svg at each minute's
// sample (and when the station's name in its title changes), and hands both to publish.
//
// Thread contract: main thread only; publish is called there.
class WebHistoryPublisher : public QObject {
  Q_OBJECT
 public:
  using Publish = std::function<void(const QByteArray& recentPlays, const QByteArray& chart)>;

  WebHistoryPublisher(StatsRecorder& recorder, const Clock& clock, Observable<QString>& stationName,
                      Publish publish, QObject* parent = nullptr);
  ~WebHistoryPublisher() override;

  // Draws both now and publishes them.
  void Refresh();

 private:
  StatsRecorder& recorder_;
  const Clock& clock_;
  Observable<QString>& stationName_;
  Publish publish_;
  int nameObserver_ = 0;
};

}  // namespace tw
