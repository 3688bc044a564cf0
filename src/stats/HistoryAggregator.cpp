/*
 * Folds records into fixed time slots and a table of tracks as they come, then builds the chart's
 * lists from both in one closing pass. Both Add overloads drop records outside [from, to) first,
 * which keeps the slot index in range. Finish moves the chart out, so it is called once, after the
 * last Add.
 */
#include "stats/HistoryAggregator.h"

#include <algorithm>

namespace tw {

HistoryAggregator::HistoryAggregator(qint64 from, qint64 to, qint64 bucket)
    : bucket_(std::max<qint64>(bucket, 1)) {
  chart_.from = from;
  chart_.to = std::max(from, to);
  // Rounded up, so a last span shorter than a bucket has its slot too: 150 seconds in buckets of
  // 60 give (150 + 59) / 60 = 3. An empty period has no slots.
  slots_.resize(std::size_t((chart_.to - from + bucket_ - 1) / bucket_));
}

void HistoryAggregator::Add(const ListenerSample& sample) {
  if (sample.time < chart_.from || sample.time >= chart_.to) {
    return;
  }
  Slot& slot = slots_[std::size_t((sample.time - chart_.from) / bucket_)];
  slot.stream = std::max(slot.stream, sample.Stream());
  slot.chat = std::max(slot.chat, sample.chat);
  const int stream = sample.Stream();
  // Samples come in any order, so an equal figure with an earlier time takes the peak over.
  // Without a listener peakTime stays 0.
  if (stream > chart_.peak ||
      (stream == chart_.peak && stream > 0 && sample.time < chart_.peakTime)) {
    chart_.peak = stream;
    chart_.peakTime = sample.time;
  }
  // A sample counts as one minute: two samples of 30 listeners add up to 60, which Finish turns
  // into 1.0 hour.
  listenerMinutes_ += stream;
  chart_.samples.push_back(sample);
}

void HistoryAggregator::Add(const PlayRecord& play) {
  if (play.start < chart_.from || play.start >= chart_.to) {
    return;
  }
  HistoryChart::Track& track = tracks_[play.path];
  track.path = play.path;
  track.title = play.title;
  ++track.plays;
  track.change += play.Change();
}

HistoryChart HistoryAggregator::Finish() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // A slot whose samples counted nobody holds 0, not -1, and stays as a point.
    if (slots_[i].stream >= 0) {
      chart_.points.push_back(
          {chart_.from + qint64(i) * bucket_, slots_[i].stream, slots_[i].chat});
    }
  }
  chart_.listenerHours = double(listenerMinutes_) / 60.0;
  std::sort(chart_.samples.begin(), chart_.samples.end(),
            [](const ListenerSample& a, const ListenerSample& b) { return a.time < b.time; });

  std::vector<HistoryChart::Track> gained;
  std::vector<HistoryChart::Track> lost;
  for (const HistoryChart::Track& track : std::as_const(tracks_)) {
    if (track.change > 0) {
      gained.push_back(track);
    } else if (track.change < 0) {
      lost.push_back(track);
    }
  }
  // Equal changes in the order of their titles, so the lists do not shuffle between loads.
  const auto rank = [](std::vector<HistoryChart::Track>& tracks, auto better) {
    std::sort(tracks.begin(), tracks.end(), [&](const auto& a, const auto& b) {
      return a.change != b.change ? better(a.change, b.change) : a.title < b.title;
    });
    // Cut after the sort, so the tracks dropped are the lowest ranked.
    if (tracks.size() > std::size_t(kRankedTracks)) {
      tracks.resize(kRankedTracks);
    }
  };
  rank(gained, std::greater<int>());
  rank(lost, std::less<int>());
  chart_.best = std::move(gained);
  chart_.worst = std::move(lost);
  return std::move(chart_);
}

}  // namespace tw
