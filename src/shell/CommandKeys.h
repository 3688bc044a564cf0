#pragma once

#include <QKeySequence>
#include <QString>

namespace tw {

// The keys of the window's main commands, one place for the menus that show them and the
// buttons whose hints name them. Function keys: no text field takes them.
inline QKeySequence StartRadioKey() {
  return QKeySequence(Qt::Key_F5);
}
inline QKeySequence StopRadioKey() {
  return QKeySequence(Qt::Key_F6);
}
inline QKeySequence PreviousTrackKey() {
  return QKeySequence(Qt::Key_F7);
}
inline QKeySequence NextTrackKey() {
  return QKeySequence(Qt::Key_F8);
}
inline QKeySequence MicrophoneKey() {
  return QKeySequence(Qt::Key_F9);
}
inline QKeySequence MainMenuKey() {
  return QKeySequence(Qt::Key_F10);
}
inline QKeySequence ExitKey() {
  return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

// A button's hint with its key: "Старт радио (F5)".
inline QString WithKey(const QString& hint, const QKeySequence& key) {
  return hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')';
}

}  // namespace tw
