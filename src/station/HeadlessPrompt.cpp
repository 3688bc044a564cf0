/*
 * Replaces dialogs with lines on standard error and fixed answers, so no call waits for an
 * operator. Messages pass through Say, while the file choosers return empty without printing,
 * which OperatorPrompt defines as cancelled. InputText is not overridden, so the base class
 * cancels it.
 */
#include "station/HeadlessPrompt.h"

#include <QTextStream>

namespace tw {
namespace {

void Say(const QString& text) {
  // Qt::endl flushes, so each line is out before the caller goes on.
  QTextStream err(stderr);
  err << text << Qt::endl;
}

}  // namespace

void HeadlessPrompt::Error(const QString& message, int kind) {
  switch (kind) {
    case 0:
      Say(message);
      break;
    case 1:
      Say(QStringLiteral("Ошибка: ") + message);
      break;
    case 2:
      Say(QStringLiteral("Предупреждение: ") + message);
      break;
    default:
      break;  // other kinds show nothing, in a window or not
  }
}

void HeadlessPrompt::Message(const QString& text) {
  Say(text);
}

void HeadlessPrompt::FailureBox(const QString& text) {
  Say(QStringLiteral("Error: ") + text);
}

// The answer is printed with the question, so the log shows what was decided.
bool HeadlessPrompt::Question(const QString& text, const QString& caption) {
  Say(caption + QStringLiteral(": ") + text + QStringLiteral(" -> No"));
  return false;
}

QString HeadlessPrompt::OpenFileName(const QString&, const QString&) {
  return {};
}
QStringList HeadlessPrompt::OpenFileNames(const QString&, const QString&) {
  return {};
}
QString HeadlessPrompt::SaveFileName(const QString&, const QString&, const QString&) {
  return {};
}
QString HeadlessPrompt::ExistingFolder(const QString&) {
  return {};
}

}  // namespace tw
