#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

// The spans the statistics page shows, each with the width of one point of its chart: a
// minute over a day, ten minutes over a week, an hour over a month (about a thousand points
// each, which a chart draws at once).
enum class HistoryPeriod { Day, Week, Month };

struct HistorySpan {
  qint64 seconds = 0;
  qint64 bucket = 0;
};

inline HistorySpan SpanOf(HistoryPeriod period) {
  switch (period) {
    case HistoryPeriod::Day:
      return {24 * 3600, 60};
    case HistoryPeriod::Week:
      return {7 * 24 * 3600, 600};
    case HistoryPeriod::Month:
      return {30 * 24 * 3600, 3600};
  }
  return {24 * 3600, 60};
}

}  // namespace tw
