/*
 * Runs queued files through one background thread and posts the results back for the signals.
 * Queue adds a path to queue_ for the order and to queued_ for quick duplicate checks; Run takes
 * the front path, reads its tags or measures it without holding mutex_, then removes it from both.
 * The destructor sets stop_, which ends the wait and cancels a measure under way.
 */
#include "platform/audio/LoudnessWorker.h"

#include <algorithm>

#include "platform/audio/LoudnessScanner.h"
#include "platform/tags/ReplayGainReader.h"

namespace tw {

LoudnessWorker::LoudnessWorker(QObject* parent) : QObject(parent) {}

LoudnessWorker::~LoudnessWorker() {
  {
    // stop_ is atomic, yet set under the lock: otherwise Run could test it, miss the notify and
    // sleep on.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.Stop();
}

bool LoudnessWorker::Queue(const QString& path, bool first) {
  {
    std::lock_guard lock(mutex_);
    if (queued_.contains(path)) {
      if (first) {
        // Ahead of the others: the track is about to play.
        if (const auto it = std::find(queue_.begin(), queue_.end(), path); it != queue_.end()) {
          queue_.erase(it);
        }
        queue_.push_front(path);
      }
      return true;
    }
    // A full queue refuses even an urgent new path, though one already queued can still move up.
    if (int(queue_.size()) >= kMaxQueued) {
      return false;
    }
    queued_.insert(path);
    if (first) {
      queue_.push_front(path);
    } else {
      queue_.push_back(path);
    }
  }
  if (!thread_.Started()) {
    thread_.Start("tw-loudness", [this] { Run(); });
  }
  wake_.notify_one();
  return true;
}

int LoudnessWorker::Queued() const {
  std::lock_guard lock(mutex_);
  // Includes the path being measured, which leaves the queue only afterwards.
  return int(queue_.size());
}

void LoudnessWorker::Run() {
  while (true) {
    QString path;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) {
        return;
      }
      path = queue_.front();
    }
    const FileStamp stamp = FileStamp::Of(path).value_or(FileStamp{});
    TrackLoudness loudness;
    const auto tagged = ReplayGainReader::Read(path);
    Result r = Result::Ok();
    if (tagged) {
      loudness = *tagged;
    } else {
      r = LoudnessScanner::Measure(path, &loudness, &stop_);
    }
    {
      // The path is searched for because an urgent one may have gone ahead of it during the
      // measure.
      std::lock_guard lock(mutex_);
      // Dequeued only now, so a Queue of the same path meanwhile was not a second measure.
      if (const auto it = std::find(queue_.begin(), queue_.end(), path); it != queue_.end()) {
        queue_.erase(it);
      }
      queued_.remove(path);
      if (stop_) {
        return;  // nothing is posted once the destructor has begun
      }
      back_.Post([this, path, stamp, loudness, fromTags = tagged.has_value(), r] {
        if (r) {
          emit Measured(path, stamp, loudness, fromTags);
        } else {
          emit Failed(path, r.error());
        }
      });
    }
  }
}

}  // namespace tw
