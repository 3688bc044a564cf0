/*
 * Builds the fixed-size modal box with the program's title, version and links. The constructor
 * lays everything out once, from the shell's text constants and the installation settings, which
 * it reads there and does not keep. ShowCentred then places the finished window and blocks in
 * exec() until it is closed.
 */
#include "shell/AboutDialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/InstallationSettings.h"
#include "shell/ShellTexts.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kTitlePointSize = 14;

QLabel* Link(const QString& caption, const QString& url, QWidget* parent) {
  // Both values go in through one arg call, so a "%2F" inside an address is not mistaken for the
  // caption's place marker. The address is escaped, turning "a&b" into "a&amp;b"; the caption goes
  // in as it is, so markup in it would be interpreted.
  auto* link = new QLabel(u"<a href=\"%1\">%2</a>"_s.arg(url.toHtmlEscaped(), caption), parent);
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(link, &QLabel::linkActivated, link,
                   [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });
  return link;
}

}  // namespace

AboutDialog::AboutDialog(const InstallationSettings& installation, QWidget* parent)
    : QDialog(parent) {
  setObjectName(u"TAboutF"_s);
  setWindowTitle(u"О программе"_s);
  setModal(true);
  setFixedSize(kWidth, kHeight);
  const QString title = QString::fromUtf16(kApplicationTitle);

  auto* header = new QFrame(this);
  header->setObjectName(u"AboutHeader"_s);
  header->setFrameShape(QFrame::StyledPanel);
  // A child widget does not fill its own background by default; the Base role set next needs this
  // to show.
  header->setAutoFillBackground(true);
  header->setBackgroundRole(QPalette::Base);
  auto* headerRow = new QHBoxLayout(header);
  auto* titleLabel = new QLabel(title, header);
  titleLabel->setObjectName(u"AboutTitle"_s);
  QFont effect = titleLabel->font();
  effect.setPointSize(kTitlePointSize);
  effect.setBold(true);
  effect.setItalic(true);
  titleLabel->setFont(effect);
  auto* shadow = new QGraphicsDropShadowEffect(titleLabel);
  shadow->setOffset(2, 2);
  shadow->setBlurRadius(4);
  titleLabel->setGraphicsEffect(shadow);
  auto* version = new QLabel(QString::fromUtf16(kProgramVersion), header);
  version->setObjectName(u"AboutVersion"_s);
  headerRow->addWidget(titleLabel);
  headerRow->addStretch(1);
  headerRow->addWidget(version);

  auto* text = new QTextEdit(this);
  text->setObjectName(u"AboutText"_s);
  text->setReadOnly(true);
  text->setPlainText(u"\n"_s + title + u"\n"_s);
  // setAlignment works on the paragraphs under the cursor, so the whole text is selected first.
  // Moving the cursor to the start afterwards drops the selection, which would otherwise stay
  // highlighted.
  text->selectAll();
  text->setAlignment(Qt::AlignCenter);
  text->moveCursor(QTextCursor::Start);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* close = new QPushButton(u"Закрыть"_s, this);
  close->setObjectName(u"ButtonClose"_s);
  // Enter presses this button, and accept() ends the exec() in ShowCentred.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* links = new QVBoxLayout;
  links->addWidget(Link(u"Официальный сайт разработчика"_s, installation.MakerSite, this));
  links->addWidget(Link(u"Проверить обновления"_s, installation.ProductUrl(), this));
  auto* foot = new QHBoxLayout;
  foot->addLayout(links, 1);
  foot->addWidget(close, 0, Qt::AlignBottom);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(header);
  column->addWidget(text, 1);
  column->addWidget(line);
  column->addLayout(foot);
}

void AboutDialog::ShowCentred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // With an available area of 1920 by 1040 at the origin the centre is (959, 519), so the 351 by
    // 208 dialog moves to (784, 416). Without a primary screen the placement is left to Qt.
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  exec();
}

}  // namespace tw
