/*
 * Shows the state of the live input in one row and passes its two buttons on to TakeAir and
 * EndLive. A single lambda reads the on-air name, the waiting name and the time together and
 * decides the text and what is visible, and a change of any of the three runs it again. The level
 * goes straight to the meter, apart from that path.
 */
#include "shell/LiveStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "live/LiveInput.h"
#include "shell/Binding.h"

using namespace Qt::StringLiterals;

namespace tw {

namespace {

constexpr int kMeterWidth = 60;

}  // namespace

LiveStrip::LiveStrip(LiveInput& live, QWidget* parent) : QWidget(parent) {
  setObjectName(u"LiveStrip"_s);
  auto* row = new QHBoxLayout(this);
  // Under the main panel, lined up with its controls.
  const QMargins panel = row->contentsMargins();
  // Drops the top and bottom margins but keeps the style's own at the sides.
  row->setContentsMargins(panel.left(), 0, panel.right(), 0);
  auto* who = new QLabel(this);
  who->setObjectName(u"LiveWho"_s);
  who->setFrameShape(QFrame::StyledPanel);
  who->setToolTip(u"Прямой эфир"_s);
  auto* meter = new QProgressBar(this);
  meter->setObjectName(u"LiveLevel"_s);
  meter->setToolTip(u"Уровень прямого эфира"_s);
  meter->setRange(0, 100);
  meter->setTextVisible(false);
  meter->setFixedWidth(kMeterWidth);
  auto* take = new QPushButton(u"Принять"_s, this);
  take->setObjectName(u"LiveAccept"_s);
  auto* end = new QPushButton(u"Завершить прямой эфир"_s, this);
  end->setObjectName(u"LiveEnd"_s);
  row->addWidget(who);
  row->addWidget(meter);
  row->addWidget(take);
  row->addWidget(end);
  row->addStretch(1);
  connect(take, &QPushButton::clicked, this, [&live] { live.TakeAir(); });
  connect(end, &QPushButton::clicked, this, [&live] { live.EndLive(); });

  // A name on air wins over one that waits: with both set, the text names the show on air and the
  // accept button stays hidden until that name is empty. With only a waiting name, both buttons
  // show and the meter does not. With neither, the old text stays, unseen in the hidden strip.
  auto show = [this, who, meter, take, end, &live] {
    const QString name = live.LiveName.Get();
    const QString waiting = live.WaitingName.Get();
    if (!name.isEmpty()) {
      // The two-argument arg() fills both places in one pass, so a name that contains "%2" is not
      // itself replaced by the time.
      who->setText(u"В эфире: %1, %2"_s.arg(name, live.LiveTime.Get()));
    } else if (!waiting.isEmpty()) {
      who->setText(u"Ждет эфира: %1"_s.arg(waiting));
    }
    meter->setVisible(!name.isEmpty());
    take->setVisible(name.isEmpty() && !waiting.isEmpty());
    end->setVisible(!name.isEmpty() || !waiting.isEmpty());
    setVisible(!name.isEmpty() || !waiting.isEmpty());
  };
  Follow<QString>(this, live.LiveName, [show](const QString&) { show(); });
  Follow<QString>(this, live.WaitingName, [show](const QString&) { show(); });
  Follow<QString>(this, live.LiveTime, [show](const QString&) { show(); });
  Follow<int>(meter, live.LiveLevel, [meter](int level) { meter->setValue(level); });
  // Sets the text and visibility for the state at construction, once all the widgets exist.
  show();
}

}  // namespace tw
