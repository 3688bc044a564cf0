#pragma once

namespace tw {

// The process's limit of open descriptors: every listener, stream client, track and file
// holds one.
class DescriptorLimit {
 public:
  // Raises the soft limit to the hard limit (Debian's soft default of 1024 would cap the
  // station far below what the system grants). Returns the soft limit in force afterwards.
  static long RaiseToHard();
  // The soft limit in force.
  static long Soft();
};

}  // namespace tw
