#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/audio/TrackLoudness.h"
#include "platform/system/FileStamp.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// Measures the loudness of files in the background, one at a time: the ReplayGain tags when
// the file has them (nothing is decoded then), else the whole file (LoudnessScanner). The
// file's size and modification time are taken before it is read, so a file changed during
// the measure is measured again the next time it is asked for.
//
// Thread contract: construct, Queue, Clear and the destructor on the main thread; the
// measures run on a thread of the worker's own (tw-loudness), started with the first Queue;
// Measured and Failed are emitted on the main thread. The destructor stops a measure under way
// (between two blocks of it) and waits for it.
class LoudnessWorker : public QObject {
  Q_OBJECT
 public:
  // The queue's bound: a playlist of more files than this is measured as its tracks play.
  static constexpr int kMaxQueued = 20000;

  explicit LoudnessWorker(QObject* parent = nullptr);
  ~LoudnessWorker() override;

  // Queues a file unless it is queued already; `first` puts it at the head (a track about to
  // play). False when the queue is full.
  bool Queue(const QString& path, bool first = false);
  int Queued() const;

 signals:
  // stamp: the file as it was when its measure began.
  void Measured(const QString& path, tw::FileStamp stamp, tw::TrackLoudness loudness,
                bool fromTags);
  void Failed(const QString& path, const QString& error);

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<QString> queue_;
  QSet<QString> queued_;
  std::atomic<bool> stop_{false};
  MainThreadWake back_;  // before the thread: it outlives the thread's last Post
  WorkerThread thread_;
};

}  // namespace tw
