/*
 * Names the calling thread through pthread; an overlong name is refused, unreported.
 */
#include "platform/system/ThreadName.h"

#include <pthread.h>

namespace tw {

void ThreadName::SetCurrent(const char* name) {
  ::pthread_setname_np(::pthread_self(), name);
}

}  // namespace tw
