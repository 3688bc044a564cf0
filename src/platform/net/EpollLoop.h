#pragma once

#include <QtGlobal>
#include <chrono>
#include <span>
#include <vector>

namespace tw {

// The readiness loop of one I/O thread: an epoll set of non-blocking descriptors, each under a
// tag of the caller's choosing, and a wake-up other threads set to have the loop look at what
// they handed it. The chat and service I/O threads and the stream server's thread each run one.
//
// Thread contract: Wake() from any thread, never blocking. Everything else on the loop's own
// thread (the one that calls Wait), or before that thread starts / after it has ended.
class EpollLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // What to watch (Add, Modify) and what was ready (Ready::events).
  static constexpr quint32 kReadable = 1u << 0;
  static constexpr quint32 kWritable = 1u << 1;
  // Ready only: the peer hung up or shut its sending side; watched with kPeerShutdown.
  static constexpr quint32 kHangUp = 1u << 2;
  static constexpr quint32 kError = 1u << 3;  // ready only
  // Watch only: report the peer's shutdown of its side as kHangUp.
  static constexpr quint32 kPeerShutdown = 1u << 4;
  // Watch only: report each change of readiness once (edge-triggered) instead of while it
  // lasts.
  static constexpr quint32 kEdge = 1u << 5;

  struct Ready {
    quint64 tag = 0;
    quint32 events = 0;
  };

  explicit EpollLoop(int maxReadyPerWait = 256);
  ~EpollLoop();
  EpollLoop(const EpollLoop&) = delete;
  EpollLoop& operator=(const EpollLoop&) = delete;

  // False when the system gave no epoll set or wake-up (descriptors exhausted).
  bool IsValid() const { return epoll_ >= 0 && wake_ >= 0; }

  // False with errno set when the system refuses. Closing a descriptor removes it as well.
  bool Add(int fd, quint64 tag, quint32 events);
  bool Modify(int fd, quint64 tag, quint32 events);
  void Remove(int fd);

  // Waits up to timeoutMs (-1: until something is ready, 0: not at all) and returns what is
  // ready; the wake-up is not among them but sets woken. With takeWake off a pending wake-up
  // stays set, so the next wait returns at once (a loop that polls between steps of a batch
  // keeps the batch's own wake-up for later). An interrupted wait returns nothing; a failed
  // one (errno) returns nothing and sets failed.
  std::span<const Ready> Wait(int timeoutMs, bool takeWake = true);
  bool Woken() const { return woken_; }
  bool Failed() const { return failed_; }

  // Any thread: makes the loop's current or next wait return with Woken().
  void Wake();

  // The wait from now until deadline in whole milliseconds, rounded up, never below 0 and,
  // when cap is given (>= 0), never above it.
  static int MsUntil(Clock::time_point deadline, int cap = -1);

 private:
  int epoll_ = -1;
  int wake_ = -1;
  bool woken_ = false;
  bool failed_ = false;
  std::vector<Ready> ready_;
  std::vector<char> buffer_;  // the system's records of one wait
  int maxReady_;
};

}  // namespace tw
