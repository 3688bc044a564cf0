/*
 * Wraps one libcurl easy handle: the constructor sets time limits, error buffer and cancel check,
 * and Perform runs the transfer and turns a failure into readable text. If no handle could be
 * created, construction still completes and Perform reports it.
 */
#include "platform/net/CurlEasy.h"

#include <curl/curl.h>

#include <mutex>

namespace tw {
namespace {

constexpr const char* kUserAgent = "TonwellStation/" TW_VERSION;

// libcurl's global state is set up once for the process, before the first handle.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Returning non-zero makes libcurl abort the transfer. Without a flag the transfer cannot be
  // cancelled.
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag != nullptr && flag->load() ? 1 : 0;
}

}  // namespace

void CurlEasy::Deleter::operator()(void* handle) const {
  curl_easy_cleanup(static_cast<CURL*>(handle));
}

CurlEasy::CurlEasy(const TransferLimits& limits, const std::atomic<bool>* cancel)
    : errorText_(CURL_ERROR_SIZE, '\0'), cancel_(cancel) {
  GlobalInit();
  handle_.reset(curl_easy_init());
  CURL* curl = static_cast<CURL*>(handle_.get());
  if (curl == nullptr) {
    return;
  }
  // Keeps libcurl from using signals for timeouts, which is unsuited to a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.transferMs));
  // libcurl keeps this pointer, so the buffer must stay in place while the handle is used.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText_.data());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  // Progress calls are off by default; without this the cancel flag would not be read.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));
}

CurlEasy::~CurlEasy() = default;

Result CurlEasy::Perform(const QString& what, const QString& secret) {
  CURL* curl = static_cast<CURL*>(handle_.get());
  if (curl == nullptr) {
    return Result::Fail(what + QStringLiteral(": libcurl could not start a transfer"));
  }
  // libcurl does not fill the buffer for every error, so an earlier transfer's text could
  // otherwise be reported.
  errorText_.fill('\0');
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    return Result::Ok();
  }
  QString reason = QString::fromUtf8(curl_easy_strerror(code));
  const QString detail = QString::fromUtf8(errorText_.constData());
  if (!detail.isEmpty() && detail != reason) {
    reason += QStringLiteral(" (") + detail + u')';
  }
  // Masked after joining, so both texts are covered. An empty search text would match at every
  // position.
  if (!secret.isEmpty()) {
    reason.replace(secret, QStringLiteral("*****"));
  }
  return Result::Fail(what + QStringLiteral(": ") + reason);
}

}  // namespace tw
