#pragma once

#include <time.h>

#include <QtGlobal>

namespace tw::bench {

// The time this thread spent on the processor: on a shared machine the neighbours' load moves
// wall-clock figures by tens of per cent, this one hardly.
class ThreadCpuTimer {
 public:
  ThreadCpuTimer() : start_(Now()) {}
  qint64 nsecsElapsed() const { return Now() - start_; }
  void restart() { start_ = Now(); }

 private:
  static qint64 Now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  qint64 start_;
};

}  // namespace tw::bench
