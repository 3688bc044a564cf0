/*
 * Checks how the error dialog arranges itself around a message: the kind picks the icon, and the
 * wrapped text sets the height, down to a fixed minimum. A helper prepares the dialog, checks what
 * holds for every message and returns a snapshot, so one dialog can be compared across reuse. The
 * dialog is never shown, so Prepare has to finish the layout by itself.
 */
#include "shell/ErrorDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace tw {
namespace {

struct Shown {
  QImage icon;
  int height = 0;
  int labelBottom = 0;
};

Shown Prepare(ErrorDialog& dialog, const QString& message, int kind) {
  dialog.Prepare(message, kind);
  auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelError"));
  auto* icon = dialog.findChild<QLabel*>(QStringLiteral("ImageError"));
  EXPECT_EQ(label->text(), message);
  EXPECT_EQ(label->width(), ErrorDialog::kLabelWidth);
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(icon->size(), QSize(32, 32));
  // y plus height is the first pixel row below the label, which makes the gaps under it plain
  // additions.
  return {icon->pixmap().toImage(), dialog.height(), label->y() + label->height()};
}

TEST(ErrorDialogTest, KindsHaveTheirIconsAndTheCancelButtonStaysHidden) {
  ErrorDialog dialog;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("TErrorF"));
  const Shown error = Prepare(dialog, QStringLiteral("Введите UIN/Пароль"), 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ошибка"));
  const Shown warning = Prepare(dialog, QStringLiteral("Содержимое трансляции отсутствует."), 2);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ошибка"));
  EXPECT_FALSE(error.icon.isNull());
  EXPECT_NE(error.icon, warning.icon);

  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    (button->text() == QStringLiteral("OK") ? ok : cancel) = button;
  }
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
  EXPECT_FALSE(cancel->isEnabled());
  // isHidden() is asked because in a dialog that was never shown isVisible() is false for every
  // button.
  EXPECT_TRUE(cancel->isHidden());
}

TEST(ErrorDialogTest, HeightFollowsTheMessageButNeverBelowTheMinimum) {
  ErrorDialog dialog;
  const Shown shortOne = Prepare(dialog, QStringLiteral("Файл playlist.txt пуст"), 2);
  EXPECT_EQ(shortOne.height, ErrorDialog::kMinHeight);

  const QString longText =
      QStringLiteral("Файл транслируется. Изменения невозможны. ").repeated(12);
  const Shown longOne = Prepare(dialog, longText, 1);
  EXPECT_GT(longOne.height, ErrorDialog::kMinHeight);
  // 16 pixels under the message, then the button row at the foot (25 high, 12 from the edge).
  EXPECT_EQ(longOne.height, longOne.labelBottom + 16 + 25 + 12);
  auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"));
  EXPECT_GE(ok->y(), longOne.labelBottom + 16);
  // QRect's bottom() and right() name the last pixel inside, so 1 is added to get the outer edge.
  EXPECT_EQ(ok->geometry().bottom() + 1, longOne.height - 12);
  EXPECT_EQ(ok->geometry().right() + 1, dialog.width() - 12);

  // Reused: a short message after a long one shrinks it back.
  EXPECT_EQ(Prepare(dialog, QStringLiteral("OK?"), 1).height, ErrorDialog::kMinHeight);
}

}  // namespace
}  // namespace tw
