#pragma once

#include <QString>

namespace tw {

// Where and as whom an FTP exchange logs in.
struct FtpAccount {
  static constexpr int kDefaultPort = 21;

  QString host;
  int port = kDefaultPort;
  QString user;
  QString password;
};

}  // namespace tw
