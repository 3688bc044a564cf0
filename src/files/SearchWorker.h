#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "files/FoundFile.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// The work of one file search off the main thread, in two stages so that the tag reads of the
// files found overlap the walk: the walker thread lists the tree and matches the names; a few
// tag threads read each match's ID3v2 tag (when tags are wanted at the moment the file is
// found), batch by batch, and hand the batches on in the order the files were found.
//
// Threads: constructed, started and joined (Join, the destructor) on one thread, the owner's;
// deliver and ended are called on a tag thread (one at a time, ended last and once) and must
// only post to the owner. The flags
// are shared with the owner, which may change them at any time.
class SearchWorker {
 public:
  struct Flags {
    std::atomic<bool> cancel{false};
    std::atomic<bool> readTags{true};
  };
  // files found since the last batch and the last folder or file reached ("" when unchanged).
  using Deliver = std::function<void(QList<FoundFile> files, QString status)>;

  SearchWorker(QString root, QString pattern, bool recursive, std::shared_ptr<Flags> flags,
               Deliver deliver, std::function<void()> ended);
  ~SearchWorker();
  SearchWorker(const SearchWorker&) = delete;
  SearchWorker& operator=(const SearchWorker&) = delete;

  void Start();
  // Waits for both threads; after Stop they end within a file.
  void Join();

 private:
  struct Chunk {
    quint64 sequence = 0;
    QList<FoundFile> files;
    QList<bool> needsTag;
    QString status;
  };

  void Walk();
  void ReadTags();
  void Push(Chunk chunk);

  const QString root_;
  const QString pattern_;
  const bool recursive_;
  std::shared_ptr<Flags> flags_;
  Deliver deliver_;
  std::function<void()> ended_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> chunks_;  // bounded: the walker waits when the tag stage lags far behind
  bool walked_ = false;
  quint64 pushed_ = 0;     // chunks made by the walker
  quint64 delivered_ = 0;  // chunks handed on, in order
  int taggersRunning_ = 0;

  WorkerThread walker_;
  std::vector<WorkerThread> taggers_;
};

}  // namespace tw
