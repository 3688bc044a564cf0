#pragma once

#include <memory>
#include <mutex>

namespace tw {

class TlsContext;

// Hands the TLS context in force from the thread that loads it to the threads that accept
// secure connections. A new context serves the connections accepted after it is set; those
// already made keep theirs.
//
// Thread contract: Set and Current on any thread; only the swap of the pointer is under the
// mutex.
class TlsContextBox {
 public:
  void Set(std::shared_ptr<const TlsContext> context);
  std::shared_ptr<const TlsContext> Current() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const TlsContext> current_;
};

}  // namespace tw
