/*
 * Shows a message in a modal window laid out by hand in pixels, without a layout object. The
 * constructor sets what stays the same between messages. Prepare then fits the height to the
 * wrapped text and places the buttons and the window, and Show calls it before blocking until the
 * dialog closes.
 */
#include "shell/ErrorDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include "shell/CommandIcons.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kBottomGap = 16;  // below the label
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// The buttons stand in a row at the foot, right-aligned under the label; the height keeps the
// row below the message.
constexpr int kLabelLeft = kMargin + kIconSize + kMargin;
// 56 for the label's left edge, 345 for the label and 12 for the margin make 413.
constexpr int kDialogWidth = kLabelLeft + ErrorDialog::kLabelWidth + kMargin;
// 413 - 12 - 75 = 326.
constexpr int kButtonLeft = kDialogWidth - kMargin - kButtonWidth;

}  // namespace

ErrorDialog::ErrorDialog(QWidget* parent)
    : QDialog(parent),
      icon_(new QLabel(this)),
      label_(new QLabel(this)),
      ok_(new QPushButton(u"OK"_s, this)),
      cancel_(new QPushButton(u"Отмена"_s, this)) {
  setObjectName(u"TErrorF"_s);
  setWindowTitle(u"Error"_s);  // until the first message
  setModal(true);
  icon_->setObjectName(u"ImageError"_s);
  icon_->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
  label_->setObjectName(u"LabelError"_s);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setFixedWidth(kLabelWidth);
  label_->move(kLabelLeft, kMargin);
  ok_->setObjectName(u"ButtonOK"_s);
  ok_->setDefault(true);
  ok_->resize(kButtonWidth, kButtonHeight);
  cancel_->setObjectName(u"ButtonCancel"_s);
  cancel_->setEnabled(false);
  cancel_->resize(kButtonWidth, kButtonHeight);
  cancel_->hide();
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void ErrorDialog::Prepare(const QString& message, int kind) {
  setWindowTitle(u"Ошибка"_s);
  const char* picture = kind == kKindWarning ? "dialog-warning" : "dialog-error";
  icon_->setPixmap(CommandIcon(picture).pixmap(kIconSize, kIconSize));
  label_->setText(message);
  // Asked for after the text is set, since the wrapped height depends on it. A label 100 high
  // gives 12 + 100 + 16 + 25 + 12 = 165; one 17 high gives 82, which is raised to the minimum of
  // 135.
  const int labelHeight = label_->heightForWidth(kLabelWidth);
  label_->resize(kLabelWidth, labelHeight);
  const int height =
      std::max(label_->y() + labelHeight + kBottomGap + kButtonHeight + kMargin, kMinHeight);
  setFixedSize(kDialogWidth, height);
  const int buttonTop = height - kMargin - kButtonHeight;
  ok_->move(kButtonLeft, buttonTop);
  cancel_->move(kButtonLeft - kMargin / 2 - kButtonWidth, buttonTop);
  // Without a screen the window stays where it was.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void ErrorDialog::Show(const QString& message, int kind) {
  Prepare(message, kind);
  ok_->setFocus();
  exec();
}

}  // namespace tw
