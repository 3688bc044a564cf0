/*
 * Puts the station's messages, questions and file choices to the operator through Qt's dialogs.
 * The message boxes, the question and the file dialogs take parent_ as their window, and Error
 * chooses between a plain message box and the error dialog made once in the constructor. A
 * cancelled file choice comes back as an empty result, which callers have to check.
 */
#include "shell/ShellPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "shell/ErrorDialog.h"
#include "shell/ShellTexts.h"

namespace tw {

ShellPrompt::ShellPrompt() : errorDialog_(std::make_unique<ErrorDialog>()) {}

// Defined here because the header only declares ErrorDialog, and deleting it through the
// unique_ptr needs the full type.
ShellPrompt::~ShellPrompt() = default;

// Kind 0 becomes an ordinary message and the two ErrorDialog kinds go to the error dialog; for
// other values nothing is shown.
void ShellPrompt::Error(const QString& message, int kind) {
  if (kind == 0) {
    Message(message);
  } else if (kind == ErrorDialog::kKindError || kind == ErrorDialog::kKindWarning) {
    errorDialog_->Show(message, kind);
  }
}

void ShellPrompt::Message(const QString& text) {
  QMessageBox::information(parent_, QString::fromUtf16(kApplicationTitle), text);
}

void ShellPrompt::FailureBox(const QString& text) {
  QMessageBox::critical(parent_, QString::fromUtf16(kApplicationTitle), text);
}

bool ShellPrompt::Question(const QString& text, const QString& caption) {
  // The station's confirmations carry the information icon, not the question mark.
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Enter on a freshly opened box answers No, so agreeing takes a deliberate choice.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

namespace {

// Qt's own file dialogs: the desktop's native ones (GTK) need GLib's event loop, which the
// station does not run (see main.cpp).
constexpr QFileDialog::Options kDialogOptions = QFileDialog::DontUseNativeDialog;

}  // namespace

QString ShellPrompt::OpenFileName(const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, caption, QString(), filter, nullptr, kDialogOptions);
}

QStringList ShellPrompt::OpenFileNames(const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileNames(parent_, caption, QString(), filter, nullptr,
                                       kDialogOptions);
}

QString ShellPrompt::SaveFileName(const QString& caption, const QString& filter,
                                  const QString& defaultSuffix) {
  // Built by hand because the static getSaveFileName has no parameter for a default suffix. With
  // "txt", a typed name "report" comes back as "report.txt".
  QFileDialog dialog(parent_, caption, QString(), filter);
  dialog.setOptions(kDialogOptions);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().constFirst();
}

QString ShellPrompt::ExistingFolder(const QString& caption) {
  // Options passed here replace Qt's default, which is ShowDirsOnly, so that flag has to be added
  // again.
  return QFileDialog::getExistingDirectory(parent_, caption, QString(),
                                           kDialogOptions | QFileDialog::ShowDirsOnly);
}

bool ShellPrompt::InputText(const QString& caption, const QString& label, QString& text) {
  bool ok = false;
  const QString entered =
      QInputDialog::getText(parent_, caption, label, QLineEdit::Normal, text, &ok);
  if (ok) {
    text = entered;
  }
  return ok;
}

}  // namespace tw
