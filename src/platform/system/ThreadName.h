#pragma once

namespace tw {

// The name the system shows for the calling thread (top, perf, gdb); up to 15 characters.
class ThreadName {
 public:
  static void SetCurrent(const char* name);
};

}  // namespace tw
