/*
 * Uploads one in-memory byte array through a libcurl easy handle. Upload gives libcurl a URL
 * without credentials and the login as separate options, then libcurl pulls the body through Read,
 * which moves a Source cursor along the caller's array. The cursor lives on Upload's stack, which
 * works because Perform blocks until the exchange is over.
 */
#include "platform/net/FtpClient.h"

#include <curl/curl.h>

#include <QUrl>
#include <algorithm>
#include <cstring>

#include "platform/net/CurlEasy.h"
#include "platform/text/Cp1251.h"

namespace tw {
namespace {

struct Source {
  const QByteArray* bytes;
  qsizetype offset = 0;
};

// Copies whatever fits: 40000 bytes through a 16384-byte buffer go as 16384, 16384 and 7232, and a
// further call returns 0, which libcurl takes as the end of the data.
size_t Read(char* buffer, size_t size, size_t count, void* userdata) {
  auto* source = static_cast<Source*>(userdata);
  const qsizetype left = source->bytes->size() - source->offset;
  const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
  std::memcpy(buffer, source->bytes->constData() + source->offset, size_t(n));
  source->offset += n;
  return size_t(n);
}

// "[::1]" for an IPv6 address, the name or dotted address as it is otherwise.
QByteArray HostPart(const QString& host) {
  const QByteArray ascii = QUrl::toAce(host);
  const QByteArray name = ascii.isEmpty() ? host.toUtf8() : ascii;
  return name.contains(':') ? "[" + name + "]" : name;
}

}  // namespace

QByteArray FtpClient::Url(const FtpAccount& account, const QString& remotePath) {
  QByteArray url = "ftp://" + HostPart(account.host) + ':' + QByteArray::number(account.port);
  // Each name is escaped on its own; the slashes between them stay. The leading "/" of an
  // absolute path becomes "%2F", so libcurl sends it from the server's root, not from the
  // log-in folder.
  const QStringList names = remotePath.split(u'/');
  url += '/';
  for (qsizetype i = 0; i < names.size(); ++i) {
    // "/a/b.txt" splits into "", "a" and "b.txt" and becomes "/%2Fa/b.txt"; the relative "a/b.txt"
    // becomes "/a/b.txt".
    if (i == 0 && names[i].isEmpty()) {
      url += "%2F";
      continue;
    }
    if (i > 1 || (i == 1 && !names[0].isEmpty())) {
      url += '/';
    }
    // Encoding comes before escaping so that the escapes carry Windows-1251 bytes: "Я" becomes
    // %DF, not the UTF-8 pair %D0%AF.
    url += Cp1251::Encode(names[i]).toPercentEncoding();
  }
  return url;
}

Result FtpClient::Upload(const FtpAccount& account, const QString& remotePath,
                         const QByteArray& bytes, const TransferLimits& limits,
                         const std::atomic<bool>* cancel) {
  const QString what = QStringLiteral("FTP %1:%2").arg(account.host).arg(account.port);
  CurlEasy easy(limits, cancel);
  CURL* curl = static_cast<CURL*>(easy.Handle());
  if (curl == nullptr) {
    return easy.Perform(what);
  }
  const QByteArray url = Url(account, remotePath);
  const QByteArray user = Cp1251::Encode(account.user);
  const QByteArray password = Cp1251::Encode(account.password);
  Source source{&bytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active: the server connects back to us
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  // The whole path goes into the store command, with no change of folder beforehand.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
  // This option takes whole seconds, so the limit is rounded up: 1500 ms gives 2, and 300 ms gives
  // 1 instead of 0.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((limits.transferMs + 999) / 1000));
  curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(limits.transferMs));
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
  // libcurl keeps this pointer as it is, unlike the string options, which it copies.
  curl_easy_setopt(curl, CURLOPT_READDATA, &source);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
  return easy.Perform(what, account.password);
}

}  // namespace tw
