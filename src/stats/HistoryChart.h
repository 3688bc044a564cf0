#pragma once

#include <QString>
#include <vector>

#include "stats/ListenerSample.h"

namespace tw {

// What the statistics page shows of one period, computed from the history files.
struct HistoryChart {
  struct Point {
    qint64 time = 0;  // the start of the point's span (epoch seconds)
    int stream = 0;   // the most stream listeners in it
    int chat = 0;     // the most chat players in it
    bool operator==(const Point&) const = default;
  };
  struct Track {
    QString title;  // as it last played
    QString path;
    int plays = 0;
    int change = 0;  // listeners gained (negative: lost) over all its plays
  };

  qint64 from = 0;  // [from, to), epoch seconds
  qint64 to = 0;
  std::vector<Point> points;  // spans without a sample (the station off) are left out
  int peak = 0;               // the most stream listeners of a minute, and its first minute
  qint64 peakTime = 0;
  double listenerHours = 0;  // stream listeners times the minutes they listened, in hours
  std::vector<Track> best;   // at most 10 that gained most, the best first
  std::vector<Track> worst;  // at most 10 that lost most, the worst first
  std::vector<ListenerSample> samples;  // the period's minutes, for the export
};

}  // namespace tw
