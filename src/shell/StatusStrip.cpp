#include "shell/StatusStrip.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "shell/Binding.h"
#include "shell/MonitorPanel.h"
#include "shell/PreviewPanel.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kClockMs = 1000;

}  // namespace

StatusStrip::StatusStrip(Station& station, QWidget* parent)
    : QWidget(parent), date_(new QLabel(this)) {
  setObjectName(u"Panel17"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);

  // Refreshing the address comes with the connectivity facet.
  auto* refresh = new QToolButton(this);
  refresh->setObjectName(u"Image3"_s);
  refresh->setText(u"Обновить IP"_s);
  refresh->setToolTip(u"Обновить IP"_s);
  refresh->setEnabled(false);
  row->addWidget(refresh);

  date_->setObjectName(u"DateLabel1"_s);
  row->addWidget(date_);
  row->addStretch(1);
  row->addWidget(new PreviewPanel(station, this));

  auto* address = new QLabel(u"127.0.0.1"_s, this);
  address->setObjectName(u"Label11"_s);
  address->setFrameShape(QFrame::StyledPanel);
  BindText(address, station.StationAddress);
  row->addWidget(address);
  auto* link = new QLabel(u"OFF"_s, this);
  link->setObjectName(u"Label12"_s);
  link->setToolTip(u"Соединение с интернет (опция может быть отключена)"_s);
  link->setFrameShape(QFrame::StyledPanel);
  row->addWidget(link);
  row->addWidget(new MonitorPanel(station, this));

  ShowNow();
  clock_.setInterval(kClockMs);
  connect(&clock_, &QTimer::timeout, this, &StatusStrip::ShowNow);
  clock_.start();
}

void StatusStrip::ShowNow() {
  date_->setText(QDateTime::currentDateTime().toString(u"hh:mm:ss - d/M/yyyy"_s));
}

}  // namespace tw
