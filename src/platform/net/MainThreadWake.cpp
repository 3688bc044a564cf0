/*
 * Carries a wake from any thread to the owner's event loop through an eventfd counter: Wake adds
 * one, and the notifier's slot takes the whole sum before it runs the handler.
 */
#include "platform/net/MainThreadWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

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

void MainThreadWake::Activated() {
  std::uint64_t count = 0;
  // Read before the handler runs, so a wake that arrives during it fires the notifier again.
  [[maybe_unused]] const ssize_t got = ::read(fd_, &count, sizeof count);
  handler_();
}

}  // namespace tw
