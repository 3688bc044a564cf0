/*
 * Lets one thread sleep on many descriptors and still be woken by others, using an epoll set with
 * an eventfd registered in it. The caller's tag travels in the event's data field and comes back
 * with each ready record, while interest bits are translated on the way in and out. Wait refills
 * one reused vector and returns a view of it, so a result holds only until the next Wait.
 */
#include "platform/net/EpollLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tw {
namespace {

// The wake-up's tag: callers' tags are ids counted up from small numbers, or tags of their own
// near the top of the range; this one is kept out of their way.
constexpr quint64 kWakeTag = ~quint64(0);

// kHangUp and kError have no branch here because epoll reports EPOLLHUP and EPOLLERR without being
// asked.
quint32 ToSystem(quint32 events) {
  quint32 e = 0;
  if (events & EpollLoop::kReadable) {
    e |= EPOLLIN;
  }
  if (events & EpollLoop::kWritable) {
    e |= EPOLLOUT;
  }
  if (events & EpollLoop::kPeerShutdown) {
    e |= EPOLLRDHUP;
  }
  if (events & EpollLoop::kEdge) {
    e |= EPOLLET;
  }
  return e;
}

quint32 FromSystem(quint32 e) {
  quint32 events = 0;
  if (e & EPOLLIN) {
    events |= EpollLoop::kReadable;
  }
  if (e & EPOLLOUT) {
    events |= EpollLoop::kWritable;
  }
  if (e & (EPOLLHUP | EPOLLRDHUP)) {
    events |= EpollLoop::kHangUp;
  }
  if (e & EPOLLERR) {
    events |= EpollLoop::kError;
  }
  return events;
}

}  // namespace

// A limit below 1 is raised to 1, since epoll_wait rejects a maximum of zero or less.
EpollLoop::EpollLoop(int maxReadyPerWait)
    : buffer_(sizeof(epoll_event) * std::size_t(std::max(maxReadyPerWait, 1))),
      maxReady_(std::max(maxReadyPerWait, 1)) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ >= 0 && wake_ >= 0) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  }
  ready_.reserve(std::size_t(maxReady_));
}

EpollLoop::~EpollLoop() {
  if (wake_ >= 0) {
    ::close(wake_);
  }
  if (epoll_ >= 0) {
    ::close(epoll_);
  }
}

bool EpollLoop::Add(int fd, quint64 tag, quint32 events) {
  epoll_event ev{};
  ev.events = ToSystem(events);
  ev.data.u64 = tag;
  return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
}

bool EpollLoop::Modify(int fd, quint64 tag, quint32 events) {
  epoll_event ev{};
  ev.events = ToSystem(events);
  ev.data.u64 = tag;
  return ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void EpollLoop::Remove(int fd) {
  epoll_event ev{};
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, &ev);
}

std::span<const EpollLoop::Ready> EpollLoop::Wait(int timeoutMs, bool takeWake) {
  ready_.clear();
  woken_ = false;
  failed_ = false;
  auto* records = reinterpret_cast<epoll_event*>(buffer_.data());
  const int n = ::epoll_wait(epoll_, records, maxReady_, timeoutMs);
  if (n < 0) {
    // A signal cutting the wait short counts as an empty round, not a failure.
    failed_ = errno != EINTR;
    return {};
  }
  for (int i = 0; i < n; ++i) {
    if (records[i].data.u64 == kWakeTag) {
      woken_ = true;
      // Reading resets the eventfd's counter, so several Wakes collapse into one. Left unread, it
      // stays readable and ends the next wait at once.
      if (takeWake) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake_, &count, sizeof count);
      }
      continue;
    }
    ready_.push_back({records[i].data.u64, FromSystem(records[i].events)});
  }
  return ready_;
}

void EpollLoop::Wake() {
  // Non-blocking: the counter cannot realistically saturate, and if it did the loop is awake.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

int EpollLoop::MsUntil(Clock::time_point deadline, int cap) {
  // Rounding up turns 0.3 ms left into 1, not 0, so a loop does not spin on zero waits just before
  // its deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  qint64 ms = std::max<qint64>(0, left);
  if (cap >= 0) {
    ms = std::min<qint64>(ms, cap);
  }
  // The bound of 2^30 ms, about 12 days, keeps the narrowing to int from overflowing.
  return static_cast<int>(std::min<qint64>(ms, 1 << 30));
}

}  // namespace tw
