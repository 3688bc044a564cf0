#pragma once

#include <sys/resource.h>

// CPU seconds (user and system) of this process (RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN), as the benchmarks compare the station with a peer run as a child.
inline double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
