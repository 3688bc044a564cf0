#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/audio/TrackLoudness.h"

namespace tw {

// What the broadcast knows of its tracks' loudness, shared between the station (which
// measures, caches and fills it) and the audio engine (which reads it when a track opens and
// while an open track is still unmeasured), and the loudness normalisation aims at.
//
// Thread contract: every method may be called from any thread. Put, Remove and Find take a
// short lock (a hash look-up; the engine reads only when a track opens or the generation
// moved); the target and the generation are lock-free.
class LoudnessTable {
 public:
  // The loudness wanted on the broadcast's output (LUFS); none: normalisation off.
  void SetTarget(std::optional<double> lufs) { target_ = lufs ? *lufs : NAN; }
  std::optional<double> Target() const {
    const double t = target_;
    return std::isnan(t) ? std::nullopt : std::optional<double>(t);
  }

  void Put(const QString& path, TrackLoudness loudness);
  void Remove(const QString& path);
  std::optional<TrackLoudness> Find(const QString& path) const;
  // Moves on at every Put: a reader that saw this value before has nothing new to look up.
  unsigned Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  std::atomic<double> target_{NAN};
  std::atomic<unsigned> generation_{0};
  mutable std::mutex mutex_;
  QHash<QString, TrackLoudness> known_;
};

}  // namespace tw
