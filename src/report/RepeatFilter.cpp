#include "report/RepeatFilter.h"

namespace tw {

bool RepeatFilter::Pass(const QString& line, qint64 nowMs) {
  auto w = windows_.find(line);
  if (w != windows_.end() && nowMs - w->startMs >= kWindowMs && w->held == 0) {
    windows_.erase(w);
    w = windows_.end();
  }
  if (w == windows_.end()) {
    if (windows_.size() >= kTracked) {
      Due(nowMs);  // what can be forgotten makes room; an over-full table follows no more
      if (windows_.size() >= kTracked) {
        return true;
      }
    }
    windows_.insert(line, Window{nowMs, 1, 0});
    return true;
  }
  if (w->passed < kLetThrough && w->held == 0 && nowMs - w->startMs < kWindowMs) {
    ++w->passed;
    return true;
  }
  holding_ += w->held == 0 ? 1 : 0;
  ++w->held;
  return false;
}

QList<RepeatFilter::HeldBack> RepeatFilter::Due(qint64 nowMs) {
  QList<HeldBack> due;
  for (auto w = windows_.begin(); w != windows_.end();) {
    if (nowMs - w->startMs < kWindowMs) {
      ++w;
      continue;
    }
    if (w->held > 0) {
      due.append({w.key(), w->held});
      --holding_;
    }
    w = windows_.erase(w);
  }
  return due;
}

}  // namespace tw
