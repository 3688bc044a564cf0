#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

#include "platform/Result.h"
#include "platform/net/TransferLimits.h"

namespace tw {

// One libcurl easy handle, configured the one way every exchange of the station wants it:
// connect and whole-exchange time-outs, no signals (it runs on worker threads), an error
// buffer, the station's user agent, and an abort when the cancel flag is raised. The URL
// never carries credentials, so no error text can show them. Blocking; any one thread.
class CurlEasy {
 public:
  CurlEasy(const TransferLimits& limits, const std::atomic<bool>* cancel);
  ~CurlEasy();
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  // The raw handle (a CURL*) for the protocol's own options; null when libcurl failed.
  void* Handle() const { return handle_.get(); }
  // Runs the exchange. On failure the text is "what: " + libcurl's reason, with every
  // occurrence of secret (when not empty) masked.
  Result Perform(const QString& what, const QString& secret = {});

 private:
  struct Deleter {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Deleter> handle_;
  QByteArray errorText_;
  const std::atomic<bool>* cancel_;
};

}  // namespace tw
