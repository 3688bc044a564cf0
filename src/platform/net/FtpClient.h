#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

#include "platform/Result.h"
#include "platform/net/FtpAccount.h"
#include "platform/net/TransferLimits.h"

namespace tw {

// Uploads over FTP as the station needs it: log in, store one file under its full remote
// path (replacing a file of that name), log out. Active data connections, binary type, no
// proxy. Blocking: call it on a worker thread, never on the main thread.
class FtpClient {
 public:
  // remotePath begins with "/" and is taken from the server's root; its names are sent in
  // Windows-1251. The error text names the server, never the password.
  static Result Upload(const FtpAccount& account, const QString& remotePath,
                       const QByteArray& bytes, const TransferLimits& limits = {},
                       const std::atomic<bool>* cancel = nullptr);
  // The URL of the file without credentials: "ftp://host:port" + the escaped path.
  static QByteArray Url(const FtpAccount& account, const QString& remotePath);
};

}  // namespace tw
