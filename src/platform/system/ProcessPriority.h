#pragma once

#include "platform/Result.h"

namespace tw {

// The process's and the calling thread's scheduling priority as nice values. Linux keeps a
// nice value per thread: the process's class is every other thread's value, the calling
// (user-interface) thread's priority its own. Call from the main thread.
class ProcessPriority {
 public:
  // The rows of the priority list, top to bottom.
  enum class Level { RealTime, High, AboveNormal, Normal, BelowNormal, Idle };

  struct Nice {
    int process;
    int thread;
  };
  static Nice NiceOf(Level level);

  // Sets both values. A value the system refuses (a higher priority needs rights this user
  // may lack) leaves the threads as they were, and the system's reason comes back.
  static Result Apply(Level level);
  // The row the calling thread's present nice value belongs to (the nearest one).
  static Level Current();
};

}  // namespace tw
