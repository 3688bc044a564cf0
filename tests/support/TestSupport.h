#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "station/OperatorPrompt.h"

namespace tw {
class Station;
}

namespace tw::test {

// Runs the event loop until pred() holds or timeoutMs passes; returns pred()'s last value.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// A station (not started) whose folder is folder, its key file beneath it.
std::unique_ptr<Station> MakeStation(const QString& folder, OperatorPrompt& prompt);

// A TCP port no one listens on at the moment of asking (for settings that refuse 0), outside
// the range the system gives to port 0.
int FreePort();

// Path of a file under tests/fixtures.
QString FixturePath(const QString& name);

// Reads a whole file as bytes ("" when missing).
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// An operator that records every call and answers questions with a set answer.
class RecordingPrompt : public OperatorPrompt {
 public:
  struct Call {
    QString what;  // "Error", "Message", "FailureBox", "Question", ...
    QString text;
    int kind = -1;
  };

  void Error(const QString& message, int kind) override;
  void Message(const QString& text) override;
  void FailureBox(const QString& text) override;
  bool Question(const QString& text, const QString& caption) override;
  QString OpenFileName(const QString& caption, const QString& filter) override;
  QStringList OpenFileNames(const QString& caption, const QString& filter) override;
  QString SaveFileName(const QString& caption, const QString& filter,
                       const QString& defaultSuffix) override;
  QString ExistingFolder(const QString& caption) override;
  // Records the dialog, runs whileOpen (the network events a modal dialog serves), then
  // answers with inputAnswer and, when confirmed, nextInput.
  bool InputText(const QString& caption, const QString& label, QString& text) override;

  std::vector<Call> calls;
  bool answer = false;
  QString nextFile;
  QStringList nextFiles;
  bool inputAnswer = false;
  QString nextInput;
  std::function<void()> whileOpen;
};

}  // namespace tw::test
