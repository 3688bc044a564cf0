#include "platform/system/ProcessPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QStringList>
#include <array>
#include <cerrno>

namespace tw {
namespace {

// Priority class as the nice value of the process, and the user-interface thread's priority
// as its own: time-critical is the top of the scale, highest and lowest two steps from the
// class, above and below normal one step.
constexpr std::array<ProcessPriority::Nice, 6> kTable{{
    {-20, -20},  // real-time, time-critical
    {-10, -12},  // high, highest
    {-5, -6},    // above normal, above normal
    {0, 0},      // normal, normal
    {5, 6},      // below normal, below normal
    {19, 19},    // idle, lowest
}};

}  // namespace

ProcessPriority::Nice ProcessPriority::NiceOf(Level level) {
  return kTable[static_cast<std::size_t>(level)];
}

void ProcessPriority::Apply(Level level) {
  const Nice nice = NiceOf(level);
  const pid_t self = ::gettid();
  // Every thread of the process, except this one, takes the class's value.
  const QStringList tasks =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& task : tasks) {
    bool ok = false;
    const int tid = task.toInt(&ok);
    if (ok && tid != self) {
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice.process);
    }
  }
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice.thread);
}

int ProcessPriority::CurrentThreadNice() {
  errno = 0;
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

}  // namespace tw
