#include "platform/net/TransferQueue.h"

namespace tw {

TransferQueue::TransferQueue(QObject* parent) : QObject(parent) {
  thread_.Start("tw-transfer", [this](const std::stop_token& stop) { Work(stop); });
}

TransferQueue::~TransferQueue() {
  cancel_ = true;
  thread_.Stop();
}

void TransferQueue::Post(Job job, Done done) {
  {
    std::lock_guard lock(mutex_);
    transfers_.push_back({std::move(job), std::move(done)});
  }
  posted_.notify_one();
}

void TransferQueue::Work(const std::stop_token& stop) {
  while (true) {
    Transfer transfer;
    {
      std::unique_lock lock(mutex_);
      // A stop makes the wait return what its condition says; the queue going drops every
      // job not begun, however many wait.
      if (!posted_.wait(lock, stop, [this] { return !transfers_.empty(); }) ||
          stop.stop_requested()) {
        return;
      }
      transfer = std::move(transfers_.front());
      transfers_.pop_front();
    }
    const Result result = transfer.job(cancel_);
    // Delivered on the owner's thread; dropped with the queue if it is gone by then.
    back_.Post([done = std::move(transfer.done), result] { done(result); });
  }
}

}  // namespace tw
