#include "platform/system/SignalWatcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace tw {
namespace {

// The write end of the active watcher's pipe, read by the signal handler. A lock-free atomic
// is safe to read there.
std::atomic<int> gWriteFd{-1};
int gReadFd = -1;
struct sigaction gOldInt {};
struct sigaction gOldTerm {};
struct sigaction gOldHangUp {};

void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const int fd = gWriteFd.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing can be done about a full pipe here: a termination is already pending then.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
  static_assert(std::atomic<int>::is_always_lock_free);
  int fds[2] = {-1, -1};
  if (gWriteFd.load() >= 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    return;  // one watcher per process; a second one (or no socket) watches nothing
  }
  gReadFd = fds[0];
  gWriteFd.store(fds[1]);
  notifier_ = new QSocketNotifier(gReadFd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::OnReadable);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &gOldInt);
  ::sigaction(SIGTERM, &action, &gOldTerm);
  ::sigaction(SIGHUP, &action, &gOldHangUp);
}

SignalWatcher::~SignalWatcher() {
  if (notifier_ == nullptr) {
    return;
  }
  ::sigaction(SIGINT, &gOldInt, nullptr);
  ::sigaction(SIGTERM, &gOldTerm, nullptr);
  ::sigaction(SIGHUP, &gOldHangUp, nullptr);
  const int writeFd = gWriteFd.exchange(-1);
  delete notifier_;
  notifier_ = nullptr;
  ::close(writeFd);
  ::close(gReadFd);
  gReadFd = -1;
}

void SignalWatcher::OnReadable() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(gReadFd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;  // drained (EAGAIN) or closed
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == SIGHUP) {
        emit ReloadRequested();
      } else {
        emit TerminationRequested(int(bytes[i]));
      }
    }
  }
}

}  // namespace tw
