/*
 * Runs the Python FTP server as a child process and reads the uploaded files straight from its
 * folder on disk. The constructor blocks until the child prints its port; a port of 0 means that
 * no server is available.
 */
#include "publication/FtpPeer.h"

#include <sys/prctl.h>
#include <QDirIterator>
#include <QFile>
#include <csignal>

using namespace Qt::StringLiterals;

namespace tw::test {

FtpPeer::FtpPeer(const QStringList& users) {
  // Only the error output is passed on; standard output stays readable here because the port
  // arrives on it.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The server goes with the test program, even when that one aborts.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // Debian's interpreter, the one python3-pyftpdlib belongs to.
  process_.start(u"/usr/bin/python3"_s,
                 QStringList{QString::fromUtf8(TW_SOURCE_DIR "/tests/publication/ftp_server.py"),
                             root_.path()} +
                     users);
  if (!process_.waitForStarted(10000)) {
    return;
  }
  // Waits for a whole line, so a half-printed port is never parsed. A child that exits silently
  // gives an empty line, hence port 0.
  while (!process_.canReadLine() && process_.state() == QProcess::Running) {
    process_.waitForReadyRead(10000);
  }
  port_ = process_.readLine().trimmed().toInt();
}

FtpPeer::~FtpPeer() {
  Stop();
}

void FtpPeer::Stop() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();  // our own child, by its id
    process_.waitForFinished(10000);
  }
  port_ = 0;
}

QMap<QString, QByteArray> FtpPeer::Files() const {
  QMap<QString, QByteArray> files;
  QDirIterator it(root_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Cutting off the root turns "/tmp/x/def/a.dat" into "/def/a.dat".
    files.insert(path.mid(root_.path().size()), file.readAll());
  }
  return files;
}

}  // namespace tw::test
