#pragma once

#include <QByteArray>
#include <atomic>

#include "platform/Result.h"
#include "platform/net/TransferLimits.h"

namespace tw {

// The two HTTP exchanges of the station. Blocking: call them on a worker thread.
class HttpClient {
 public:
  // One GET whose reply is read and dropped. Fails when the server cannot be reached or
  // answers with an error status (400 and above). Redirects are not followed.
  static Result Get(const QByteArray& url, const TransferLimits& limits = {},
                    const std::atomic<bool>* cancel = nullptr);
  // Whether a web server answers at url at all, whatever its status: the connection check.
  // Caches are bypassed, redirects not followed; the system's proxy settings apply.
  static bool Answers(const QByteArray& url, const TransferLimits& limits,
                      const std::atomic<bool>* cancel = nullptr);
};

}  // namespace tw
