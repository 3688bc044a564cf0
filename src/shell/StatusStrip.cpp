/*
 * Lays out the strip of address, preview and monitor controls and keeps its clock running. The
 * constructor builds the widgets from left to right, binds the address label to the station's
 * profile and starts a timer whose ticks call ShowNow. The child panels are built here and handed
 * out through the accessors, so that other code can wire them.
 */
#include "shell/StatusStrip.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "shell/Binding.h"
#include "shell/CommandIcons.h"
#include "shell/MonitorPanel.h"
#include "shell/PreviewPanel.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kClockMs = 1000;

QToolButton* PictureButton(QWidget* parent, const char* name, const QString& hint,
                           const char* icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  // Not drawn in the icon-only style; the tooltip carries the same words for the operator.
  button->setText(hint);
  button->setIcon(CommandIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(true);
  button->setEnabled(false);  // enabled when its command is wired
  return button;
}

}  // namespace

QString StatusStrip::DateFormat() {
  // The first of the usual separators in the system's short date; a form with none (the C
  // locale's "d MMM yyyy") keeps the slash.
  QChar separator = u'/';
  for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat)) {
    if (c == u'.' || c == u'/' || c == u'-') {
      separator = c;
      break;
    }
  }
  // Both %1 marks are filled by the one argument: a system format of "dd.MM.yyyy" yields "hh:mm:ss
  // - d.M.yyyy". Just the separator is borrowed; the order of day, month and year is fixed.
  return u"hh:mm:ss - d%1M%1yyyy"_s.arg(separator);
}

StatusStrip::StatusStrip(Station& station, QWidget* parent)
    : QWidget(parent), date_(new QLabel(this)) {
  setObjectName(u"Panel17"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);

  refreshAddress_ = PictureButton(this, "Image3", u"Обновить IP"_s, "network-wired");
  row->addWidget(refreshAddress_);
  date_->setObjectName(u"DateLabel1"_s);
  row->addWidget(date_);
  row->addStretch(1);
  preview_ = new PreviewPanel(station, this);
  row->addWidget(preview_);

  auto* address = new QLabel(u"127.0.0.1"_s, this);
  address->setObjectName(u"Label11"_s);
  address->setToolTip(u"Скопировать в буфер"_s);
  address->setFrameShape(QFrame::StyledPanel);
  BindText(address, station.Profile().Address);
  row->addWidget(address);
  auto* link = new QLabel(u"OFF"_s, this);
  link->setObjectName(u"Label12"_s);
  link->setToolTip(u"Соединение с интернет (опция может быть отключена)"_s);
  link->setFrameShape(QFrame::StyledPanel);
  row->addWidget(link);
  // The tw:: prefix is required, because inside this class the plain name means the accessor
  // MonitorPanel().
  monitorPanel_ = new tw::MonitorPanel(station, this);
  monitor_ = monitorPanel_;
  // Looked up by object name, so it must follow the panel's construction, and the name must match
  // the one set there; findChild returns null when no such label exists.
  monitorHide_ = monitor_->findChild<QLabel*>(u"sLabel22"_s);
  row->addWidget(monitor_);

  // Fills the label at once; the first tick comes a full second later.
  ShowNow();
  clock_.setInterval(kClockMs);
  connect(&clock_, &QTimer::timeout, this, &StatusStrip::ShowNow);
  clock_.start();
}

void StatusStrip::ShowNow() {
  date_->setText(QDateTime::currentDateTime().toString(DateFormat()));
}

}  // namespace tw
