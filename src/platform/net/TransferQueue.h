#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

#include "platform/Result.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// Runs blocking network exchanges one after another on a thread of its own and hands each
// result back, posted through its MainThreadWake, on the thread that owns the queue. Post and the
// done calls belong to the owner's thread; jobs run on the worker and must touch nothing of the
// owner. Destroying the queue raises the cancel flag (libcurl aborts within its progress tick),
// waits for the running job and drops the jobs not started and the results not yet delivered.
class TransferQueue : public QObject {
  Q_OBJECT
 public:
  using Job = std::function<Result(const std::atomic<bool>& cancel)>;
  using Done = std::function<void(const Result&)>;

  explicit TransferQueue(QObject* parent = nullptr);
  ~TransferQueue() override;

  void Post(Job job, Done done);

 private:
  struct Transfer {
    Job job;
    Done done;
  };
  void Work(const std::stop_token& stop);

  MainThreadWake back_;  // the jobs' results reach the owner's thread through it
  std::mutex mutex_;
  std::condition_variable_any posted_;
  std::deque<Transfer> transfers_;  // under mutex_, in the order posted
  std::atomic<bool> cancel_{false};
  WorkerThread thread_;  // last: it ends before anything it uses goes
};

}  // namespace tw
