#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include "station/Station.h"

namespace tw::test {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) {
      return pred();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
  calls.push_back({QStringLiteral("InputText"), caption + u'|' + label + u'|' + text});
  if (whileOpen) {
    whileOpen();
  }
  if (inputAnswer) {
    text = nextInput;
  }
  return inputAnswer;
}

int FreePort() {
  // Below the kernel's range for port 0 (32768 and up), so the stations and servers that other
  // tests bind to port 0 at the same time never take it; a random start keeps two callers
  // apart.
  constexpr int kFirst = 20000;
  constexpr int kCount = 12000;
  const int start = int(QRandomGenerator::global()->bounded(kCount));
  for (int i = 0; i < kCount; ++i) {
    const int port = kFirst + (start + i) % kCount;
    QTcpServer probe;
    if (probe.listen(QHostAddress::Any, quint16(port))) {
      return port;
    }
  }
  return 0;
}

}  // namespace tw::test
