#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tw::test {

// A real Icecast 2 (Debian's icecast2) on loopback, with a configuration of the test's own in
// a temporary folder that also takes its logs. It runs as the current user; as root (where
// Icecast refuses to run) it gives itself up to "nobody" through <changeowner>.
class IcecastServer {
 public:
  static constexpr char kBinary[] = "/usr/bin/icecast2";

  IcecastServer(int port, QString sourcePassword);
  ~IcecastServer();

  // Starts the server and waits until it answers; false when it does not within 10 s.
  bool Start();
  // Kills the server (its own process, by its PID) and waits for its end.
  void Kill();
  int Port() const { return port_; }
  // /status-json.xsl's "source" object for the mount ("" keys when it has no source).
  QJsonObject Source(const QString& mount) const;
  // The error log so far, for a failure's message.
  QByteArray ErrorLog() const;

 private:
  int port_;
  QString password_;
  QTemporaryDir dir_;
  QProcess process_;
};

}  // namespace tw::test
