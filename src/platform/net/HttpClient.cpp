/*
 * Makes blocking HTTP requests, each on a libcurl handle of its own. Get judges the exchange by
 * its outcome and discards the body, while Answers only needs a sign of life, so its callbacks
 * raise a flag and cut the body short. The callbacks steer libcurl by their return value: the full
 * byte count continues, a smaller one aborts.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <QString>
#include <memory>

#include "platform/net/CurlEasy.h"

namespace tw {
namespace {

// Without a write callback libcurl would print the body to standard output.
size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// The reply's first bytes are proof enough that a server answered: the rest is not waited for.
size_t StopAfterHeaders(char*, size_t, size_t, void* answered) {
  *static_cast<bool*>(answered) = true;
  return 0;
}

size_t SeeHeader(char*, size_t size, size_t count, void* answered) {
  *static_cast<bool*>(answered) = true;
  return size * count;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

Result HttpClient::Get(const QByteArray& url, const TransferLimits& limits,
                       const std::atomic<bool>* cancel) {
  CurlEasy easy(limits, cancel);
  const QString what = QStringLiteral("HTTP");
  CURL* curl = static_cast<CURL*>(easy.Handle());
  if (curl == nullptr) {
    return easy.Perform(what);
  }
  // libcurl does not copy the list, so it must stay alive until Perform returns.
  std::unique_ptr<curl_slist, SlistDeleter> headers(
      curl_slist_append(nullptr, "Accept: text/html, */*"));
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // A 302 therefore counts as success: it is not followed and lies below 400.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  return easy.Perform(what);
}

bool HttpClient::Answers(const QByteArray& url, const TransferLimits& limits,
                         const std::atomic<bool>* cancel) {
  CurlEasy easy(limits, cancel);
  CURL* curl = static_cast<CURL*>(easy.Handle());
  if (curl == nullptr) {
    return false;
  }
  bool answered = false;
  curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
  list = curl_slist_append(list, "Pragma: no-cache");
  std::unique_ptr<curl_slist, SlistDeleter> headers(list);
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &SeeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answered);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &StopAfterHeaders);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answered);
  // An aborted body makes Perform fail although a server replied. With a 500 page, SeeHeader has
  // already set the flag, so the result is still true.
  return easy.Perform(QString()).ok() || answered;
}

}  // namespace tw
