/*
 * Runs one history load at a time on a worker and brings its chart back to the main thread. Load
 * either starts Run or leaves the period in pending_; Run fixes the time range and has the worker
 * call Compute, which folds the listener files and then the play files into one aggregator. The
 * finished chart is posted to Done, which joins the worker, starts a waiting period and emits
 * Loaded.
 */
#include "stats/HistoryLoader.h"

#include "stats/Clock.h"
#include "stats/HistoryAggregator.h"
#include "stats/HistoryFiles.h"
#include "stats/ListenerCsv.h"
#include "stats/PlayCsv.h"

namespace tw {

HistoryLoader::HistoryLoader(QString statsFolder, const Clock& clock, QObject* parent)
    : QObject(parent), folder_(std::move(statsFolder)), clock_(clock) {}

HistoryLoader::~HistoryLoader() {
  // Stopped while the members still exist, as the running function uses back_.
  worker_.Stop();
}

namespace {

// Each record of base's files over [from, to) that parse reads, to aggregator.
template <typename Parse>
void Fold(HistoryAggregator& aggregator, const QString& folder, const QString& base, qint64 from,
          qint64 to, const std::stop_token& stop, Parse parse) {
  for (const QString& path : HistoryFiles::Covering(folder, base, from, to)) {
    // A file once begun is read to its end. After a stop Compute still returns a chart, of what
    // was read so far.
    if (stop.stop_requested()) {
      return;
    }
    HistoryFiles::ReadLines(path, [&](QByteArrayView line) {
      // Damaged lines and the listener files' header parse to none and drop out here. The record's
      // type picks the Add overload.
      if (const auto record = parse(line)) {
        aggregator.Add(*record);
      }
    });
  }
}

}  // namespace

HistoryChart HistoryLoader::Compute(const QString& statsFolder, qint64 from, qint64 to,
                                    qint64 bucket, std::stop_token stop) {
  HistoryAggregator aggregator(from, to, bucket);
  Fold(aggregator, statsFolder, QStringLiteral("listeners"), from, to, stop, &ListenerCsv::Parse);
  Fold(aggregator, statsFolder, QStringLiteral("plays"), from, to, stop, &PlayCsv::Parse);
  return aggregator.Finish();
}

void HistoryLoader::Load(HistoryPeriod period) {
  if (worker_.Started()) {
    pending_ = period;
    return;
  }
  Run(period);
}

void HistoryLoader::Run(HistoryPeriod period) {
  const HistorySpan span = SpanOf(period);
  // The end is exclusive, hence the added second: with now at 100000, a day is [13601, 100001).
  const qint64 to = clock_.Now().toSecsSinceEpoch() + 1;  // this minute's sample included
  const qint64 from = to - span.seconds;
  worker_.Start(
      "tw-history", [this, folder = folder_, from, to, span, period](std::stop_token stop) {
        auto chart = std::make_shared<const HistoryChart>(
            Compute(folder, from, to, span.bucket, std::move(stop)));
        // Dropped if this object is gone, though the destructor waits for the worker before it
        // goes.
        back_.Post(
            [this, chart = std::move(chart), period]() mutable { Done(std::move(chart), period); });
      });
}

void HistoryLoader::Done(std::shared_ptr<const HistoryChart> chart, HistoryPeriod period) {
  // Joined before Run below may start the worker again.
  worker_.Join();
  if (pending_) {
    // Copied and cleared before Run, so the same request does not run again at the next Done.
    const HistoryPeriod next = *pending_;
    pending_.reset();
    Run(next);
    // If Week was asked for while Day ran, the Day chart is dropped. If Day was asked for again,
    // this chart is shown now and the new one follows.
    if (next != period) {
      return;  // this chart is no longer the one asked for
    }
  }
  emit Loaded(std::move(chart), period);
}

}  // namespace tw
