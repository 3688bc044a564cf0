#pragma once

#include <memory>

#include "station/OperatorPrompt.h"

class QWidget;

namespace tw {

class ErrorDialog;

// The operator's dialogs: message boxes, the station's error dialog and the file dialogs.
// Create it after the QApplication; every call is modal. Main thread only.
class ShellPrompt : public OperatorPrompt {
 public:
  ShellPrompt();
  ~ShellPrompt() override;

  // The window the boxes belong to (the main window once it exists); may stay null.
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Error(const QString& message, int kind) override;
  void Message(const QString& text) override;
  void FailureBox(const QString& text) override;
  bool Question(const QString& text, const QString& caption) override;
  QString OpenFileName(const QString& caption, const QString& filter) override;
  QStringList OpenFileNames(const QString& caption, const QString& filter) override;
  QString SaveFileName(const QString& caption, const QString& filter,
                       const QString& defaultSuffix) override;
  QString ExistingFolder(const QString& caption) override;

 private:
  QWidget* parent_ = nullptr;
  std::unique_ptr<ErrorDialog> errorDialog_;
};

}  // namespace tw
