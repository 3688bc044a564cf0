#include "platform/net/TlsContextBox.h"

#include "platform/net/TlsContext.h"

namespace tw {

void TlsContextBox::Set(std::shared_ptr<const TlsContext> context) {
  std::shared_ptr<const TlsContext> old;
  {
    const std::lock_guard lock(mutex_);
    old = std::exchange(current_, std::move(context));
  }
  // The old one (if nobody holds it) is freed outside the lock.
}

std::shared_ptr<const TlsContext> TlsContextBox::Current() const {
  const std::lock_guard lock(mutex_);
  return current_;
}

}  // namespace tw
