#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// The one way the core reaches the operator. The shell shows real dialogs; headless, every
// message goes to standard error and every question takes its safe answer (No, or nothing
// chosen). The core never opens a dialog itself.
class OperatorPrompt {
 public:
  virtual ~OperatorPrompt() = default;

  // Error(message, kind): 0 a plain message box, 1 the station's error dialog, 2 the same
  // dialog with the warning icon; any other kind shows nothing. Modal: returns when closed.
  virtual void Error(const QString& message, int kind) = 0;
  // An information message box (OK).
  virtual void Message(const QString& text) = 0;
  // The application's default error box, for a failure of a platform call.
  virtual void FailureBox(const QString& text) = 0;
  // Yes / No; headless: No.
  virtual bool Question(const QString& text, const QString& caption) = 0;
  // File choices; empty when cancelled (headless: always). filter in Qt's form.
  virtual QString OpenFileName(const QString& caption, const QString& filter) = 0;
  virtual QStringList OpenFileNames(const QString& caption, const QString& filter) = 0;
  virtual QString SaveFileName(const QString& caption, const QString& filter,
                               const QString& defaultSuffix) = 0;
  virtual QString ExistingFolder(const QString& caption) = 0;
  // A one-line input dialog showing text at first; true and the entered text in text when
  // confirmed. Headless, and by default: cancelled.
  virtual bool InputText(const QString& /*caption*/, const QString& /*label*/, QString& /*text*/) {
    return false;
  }
};

}  // namespace tw
