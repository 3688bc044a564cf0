#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

#include "platform/Result.h"
#include "platform/system/MainThreadWake.h"

namespace tw {

// Runs blocking network exchanges one after another on a thread of its own and hands each
// result back, posted through its MainThreadWake, on the thread that owns the queue. Post and the
// done calls belong to the owner's thread; jobs run on the worker and must touch nothing of the
// owner. Destroying the queue raises the cancel flag (libcurl aborts within its progress tick),
// waits for the running job and drops the results not yet delivered.
class TransferQueue : public QObject {
  Q_OBJECT
 public:
  using Job = std::function<Result(const std::atomic<bool>& cancel)>;
  using Done = std::function<void(const Result&)>;

  explicit TransferQueue(QObject* parent = nullptr);
  ~TransferQueue() override;

  void Post(Job job, Done done);

 private:
  MainThreadWake back_;  // the jobs' results reach the owner's thread through it
  QThread thread_;
  QObject* worker_;  // lives on thread_, deleted when it ends
  std::atomic<bool> cancel_{false};
};

}  // namespace tw
