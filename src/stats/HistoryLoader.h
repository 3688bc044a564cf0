#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"
#include "stats/HistoryChart.h"
#include "stats/HistoryPeriod.h"

namespace tw {

class Clock;

// Reads a period of the history files off the main thread and hands its chart back.
//
// Thread contract: Load and the destructor are called on the main thread; the files are read
// on a worker thread of the loader's own, and Loaded is emitted on the main thread. One load
// runs at a time: a Load while one runs waits for it, and only the last one asked for runs then.
// The destructor stops a running load between two files and waits for it.
class HistoryLoader : public QObject {
  Q_OBJECT
 public:
  HistoryLoader(QString statsFolder, const Clock& clock, QObject* parent = nullptr);
  ~HistoryLoader() override;

  // The period that ends now.
  void Load(HistoryPeriod period);
  bool Busy() const { return worker_.Started(); }

  // The chart of [from, to) with points bucket seconds wide, read from the listener and play
  // files of statsFolder. Any thread; what the worker runs, and the benchmark.
  static HistoryChart Compute(const QString& statsFolder, qint64 from, qint64 to, qint64 bucket,
                              std::stop_token stop = {});

 signals:
  void Loaded(std::shared_ptr<const HistoryChart> chart, tw::HistoryPeriod period);

 private:
  void Run(HistoryPeriod period);
  void Done(std::shared_ptr<const HistoryChart> chart, HistoryPeriod period);

  QString folder_;
  const Clock& clock_;
  std::optional<HistoryPeriod> pending_;
  MainThreadWake back_;
  WorkerThread worker_;
};

}  // namespace tw
