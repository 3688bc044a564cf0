/*
 * Shared helpers for tests that run a station in their own process. WaitUntil drives the Qt event
 * loop by polling, so sockets and timers on the test's thread go on working during a wait.
 * RecordingPrompt stands in for the operator: it logs each call before giving an answer the test
 * set beforehand. The rest builds stations, reads and writes files and finds a port.
 */
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include "station/Station.h"

namespace tw::test {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) {
      // One last look, since the condition may have come true after the check at the top of the
      // loop.
      return pred();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents returns at once when nothing is pending, so this pause keeps the wait from
    // spinning a core.
    QThread::msleep(1);
  }
  return true;
}

std::unique_ptr<Station> MakeStation(const QString& folder, OperatorPrompt& prompt) {
  StationOptions options;
  options.folder = folder;
  options.keyFolder = folder + QStringLiteral("/keys");
  return std::make_unique<Station>(options, prompt);
}

QString FixturePath(const QString& name) {
  return QStringLiteral(TW_FIXTURES_DIR) + u'/' + name;
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    return {};
  }
  return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    f.write(bytes);
  }
}

void RecordingPrompt::Error(const QString& message, int kind) {
  calls.push_back({QStringLiteral("Error"), message, kind});
}
void RecordingPrompt::Message(const QString& text) {
  calls.push_back({QStringLiteral("Message"), text});
}
void RecordingPrompt::FailureBox(const QString& text) {
  calls.push_back({QStringLiteral("FailureBox"), text});
}
bool RecordingPrompt::Question(const QString& text, const QString&) {
  calls.push_back({QStringLiteral("Question"), text});
  return answer;
}
QString RecordingPrompt::OpenFileName(const QString& caption, const QString&) {
  calls.push_back({QStringLiteral("OpenFileName"), caption});
  // SaveFileName and ExistingFolder answer from the same nextFile, so a test that meets several of
  // these dialogs must change it in between.
  return nextFile;
}
QStringList RecordingPrompt::OpenFileNames(const QString& caption, const QString&) {
  calls.push_back({QStringLiteral("OpenFileNames"), caption});
  return nextFiles;
}
QString RecordingPrompt::SaveFileName(const QString& caption, const QString&, const QString&) {
  calls.push_back({QStringLiteral("SaveFileName"), caption});
  return nextFile;
}
QString RecordingPrompt::ExistingFolder(const QString& caption) {
  calls.push_back({QStringLiteral("ExistingFolder"), caption});
  return nextFile;
}

bool RecordingPrompt::InputText(const QString& caption, const QString& label, QString& text) {
  // Logs the text the dialog was opened with, before a confirmed answer overwrites it.
  calls.push_back({QStringLiteral("InputText"), caption + u'|' + label + u'|' + text});
  if (whileOpen) {
    // Runs before the answer is read, so the callback can still change inputAnswer or nextInput.
    whileOpen();
  }
  // A cancelled dialog leaves the caller's text as it was.
  if (inputAnswer) {
    text = nextInput;
  }
  return inputAnswer;
}

int FreePort() {
  // Below the kernel's range for port 0 (32768 and up), so no connection's local end and no
  // server bound to port 0 by another test at the same time takes it; a random start keeps two
  // callers apart. The probe is a plain socket on every address without SO_REUSEADDR (which
  // Qt's servers set), so a port any socket holds is never handed out.
  constexpr int kFirst = 20000;
  constexpr int kCount = 12000;
  const int start = int(QRandomGenerator::global()->bounded(kCount));
  for (int i = 0; i < kCount; ++i) {
    // Wraps within 20000 to 31999: a start of 11999 tries 31999 first, then 20000, so each port is
    // tried at most once.
    const int port = kFirst + (start + i) % kCount;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
      return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(quint16(port));
    // Binding is the whole test; the socket never listens and is closed before the port is
    // returned, so the caller can bind it.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) {
      return port;
    }
  }
  // 0 means that no port in the range could be bound, or, above, that no socket could be made.
  return 0;
}

}  // namespace tw::test
