#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tw::test {

// A real FTP server on loopback (pyftpdlib, tests/publication/ftp_server.py), active mode only,
// with the given users ("user:password:folder"), each at home in a folder of Root().
class FtpPeer {
 public:
  explicit FtpPeer(const QStringList& users);
  ~FtpPeer();

  bool Running() const { return port_ != 0; }
  int Port() const { return port_; }
  QString Root() const { return root_.path(); }
  // Every file under the root as path (from the root, with "/") and content.
  QMap<QString, QByteArray> Files() const;
  void Stop();

 private:
  QTemporaryDir root_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace tw::test
