#pragma once

#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/system/ThreadName.h"

namespace tw {

// A thread of its own for one job: named for the system (top, perf, gdb), asked to stop
// through its stop token, and joined by Stop(), Join() or the destructor. What the job gives
// back reaches the owner's thread through the owner's MainThreadWake (Post), the one way back.
//
// Thread contract: every member on the owner's thread; the body runs on the new thread and
// sees a stop request through the token it takes (a body that takes none stops by its own
// flag).
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(WorkerThread&&) noexcept = default;
  // Stops and joins a thread this one held before.
  WorkerThread& operator=(WorkerThread&&) noexcept = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Stop(); }

  // Runs body on a new thread called name (a literal, up to 15 characters); a thread started
  // before is asked to stop and joined first.
  template <typename Body>
  void Start(const char* name, Body body) {
    Stop();
    thread_ = std::jthread([name, body = std::move(body)](std::stop_token token) mutable {
      ThreadName::SetCurrent(name);
      if constexpr (std::is_invocable_v<Body&, std::stop_token>) {
        body(std::move(token));
      } else {
        body();
      }
    });
  }

  // Started and not joined yet (it may have ended).
  bool Started() const { return thread_.joinable(); }
  void RequestStop() { thread_.request_stop(); }
  // Waits for the body to return, without asking it to.
  void Join() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  void Stop() {
    RequestStop();
    Join();
  }
  // Leaves a thread that cannot be waited for (inside a call it cannot cut short) to end by
  // itself; its body must then touch nothing of its owner.
  void Detach() {
    if (thread_.joinable()) {
      thread_.detach();
    }
  }

 private:
  std::jthread thread_;
};

}  // namespace tw
