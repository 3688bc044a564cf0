#pragma once

#include <QByteArray>
#include <QString>
#include <deque>

#include "stats/ListenerSample.h"

namespace tw {

// The listen page's small chart, GET /listeners.svg: the stream listeners of the last 24
// hours as a line (the most of each ten minutes), a scale with its top figure, and a mark
// every six hours in the station's time. Plain SVG the station draws itself, so the page needs
// no script library to show it.
//
// Thread contract: stateless, any thread.
class ListenerSvg {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 120;

  // samples: the last day's, oldest first; now: the chart's right edge (epoch seconds);
  // offset: the station's offset from UTC for the marks, in seconds; station: its name, for the
  // picture's title.
  static QByteArray Draw(const std::deque<ListenerSample>& samples, qint64 now, int offset,
                         const QString& station);
  // A text as XML character data or attribute value.
  static QByteArray Escape(const QString& text);
};

}  // namespace tw
