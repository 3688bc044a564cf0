/*
 * Reads and raises the process's limit of open descriptors; both methods answer 1024 when the
 * limit cannot be read.
 */
#include "platform/system/DescriptorLimit.h"

#include <sys/resource.h>

#include <limits>

namespace tw {
namespace {

// Unlimited, or anything beyond the range of long, becomes the largest long.
long AsLong(rlim_t value) {
  constexpr auto kMax = static_cast<rlim_t>(std::numeric_limits<long>::max());
  return value == RLIM_INFINITY || value > kMax ? std::numeric_limits<long>::max()
                                                : static_cast<long>(value);
}

}  // namespace

long DescriptorLimit::RaiseToHard() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 1024;
  }
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // limit changes only on success, so after a refusal the old soft limit is returned.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
      limit = raised;
    }
  }
  return AsLong(limit.rlim_cur);
}

long DescriptorLimit::Soft() {
  rlimit limit{};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? AsLong(limit.rlim_cur) : 1024;
}

}  // namespace tw
