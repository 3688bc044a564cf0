#include "platform/net/TransferQueue.h"

#include <QMetaObject>

namespace tw {

TransferQueue::TransferQueue(QObject* parent) : QObject(parent), worker_(new QObject) {
  thread_.setObjectName(QStringLiteral("tw-transfer"));
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.start();
}

TransferQueue::~TransferQueue() {
  cancel_ = true;
  thread_.quit();
  thread_.wait();
}

void TransferQueue::Post(Job job, Done done) {
  QMetaObject::invokeMethod(
      worker_,
      [this, job = std::move(job), done = std::move(done)] {
        const Result result = job(cancel_);
        // Delivered on the owner's thread; dropped with the queue if it is gone by then.
        back_.Post([done, result] { done(result); });
      },
      Qt::QueuedConnection);
}

}  // namespace tw
