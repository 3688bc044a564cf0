#include "platform/system/MainThreadWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <cstdint>

namespace tw {

MainThreadWake::MainThreadWake(std::function<void()> handler, QObject* parent)
    : QObject(parent), fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), handler_(std::move(handler)) {
  if (fd_ >= 0) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MainThreadWake::Activated);
  }
}

MainThreadWake::~MainThreadWake() {
  delete notifier_;
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void MainThreadWake::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void MainThreadWake::Post(std::function<void()> call) {
  bool first = false;
  {
    std::lock_guard lock(callsMutex_);
    first = calls_.empty();
    calls_.push_back(std::move(call));
    posted_.store(true, std::memory_order_relaxed);
  }
  if (first) {
    Wake();  // a turn that is due takes the later calls too
  }
}

void MainThreadWake::Activated() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(fd_, &count, sizeof count);
  // A wake with no calls (the I/O threads' many) costs what it did before calls could be
  // posted.
  if (posted_.exchange(false, std::memory_order_relaxed)) {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard lock(callsMutex_);
      calls.swap(calls_);
    }
    const QPointer<MainThreadWake> self(this);
    for (std::function<void()>& call : calls) {
      call();
      if (!self) {
        return;  // a call destroyed its owner, and the rest went with it
      }
    }
  }
  if (handler_) {
    handler_();
  }
}

}  // namespace tw
