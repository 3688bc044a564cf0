#include "platform/system/ProcessPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QStringList>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

Result ProcessPriority::Apply(Level level) {
  const Nice nice = NiceOf(level);
  const pid_t self = ::gettid();
  // The calling thread first: where it is refused, the others are left alone, so the process
  // keeps one consistent priority.
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice.thread) != 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM) {
      return Result::Fail(
          QStringLiteral("система разрешает поднимать приоритет только администратору"));
    }
    return Result::Fail(QString::fromLocal8Bit(std::strerror(error)));
  }
  // Every thread of the process, except this one, takes the class's value.
  const QStringList tasks =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& task : tasks) {
    bool ok = false;
    const int tid = task.toInt(&ok);
    if (ok && tid != self) {
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice.process);  // a thread may end
    }
  }
  return Result::Ok();
}

ProcessPriority::Level ProcessPriority::Current() {
  const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  std::size_t nearest = 0;
  for (std::size_t row = 1; row < kTable.size(); ++row) {
    if (std::abs(kTable[row].thread - now) < std::abs(kTable[nearest].thread - now)) {
      nearest = row;
    }
  }
  return static_cast<Level>(nearest);
}

}  // namespace tw
