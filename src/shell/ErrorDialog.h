#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tw {

// The station's error and warning dialog ("TErrorF"), created once and reused: the message
// word-wrapped beside a 32 x 32 icon (error for kind 1, warning for kind 2), one OK button.
class ErrorDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kKindError = 1;
  static constexpr int kKindWarning = 2;
  static constexpr int kLabelWidth = 345;
  static constexpr int kMinHeight = 135;

  explicit ErrorDialog(QWidget* parent = nullptr);

  // Fills the dialog for message and kind, sizes and centres it, without showing it.
  void Prepare(const QString& message, int kind);
  // Prepare, then show modally until closed.
  void Show(const QString& message, int kind);

 private:
  QLabel* icon_;
  QLabel* label_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace tw
