#pragma once

#include <QHash>
#include <vector>

#include "stats/HistoryChart.h"
#include "stats/PlayRecord.h"

namespace tw {

// Folds the samples and plays of a period, in any order, into its chart: the points, the
// peak, the hours listened and the tracks that gained and lost most listeners. Records outside
// the period are ignored. Memory is one slot a point and one a track, whatever the records.
//
// Thread contract: one thread uses an instance (the history loader's worker).
class HistoryAggregator {
 public:
  static constexpr int kRankedTracks = 10;

  // bucket: the width of one point, in seconds (> 0).
  HistoryAggregator(qint64 from, qint64 to, qint64 bucket);

  void Add(const ListenerSample& sample);
  void Add(const PlayRecord& play);
  HistoryChart Finish();

 private:
  struct Slot {
    int stream = -1;  // -1: no sample in it
    int chat = 0;
  };

  HistoryChart chart_;
  qint64 bucket_;
  std::vector<Slot> slots_;
  qint64 listenerMinutes_ = 0;
  QHash<QString, HistoryChart::Track> tracks_;
};

}  // namespace tw
