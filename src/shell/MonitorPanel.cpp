/*
 * Lays out the row of monitor controls and ties them to the station's local players. The listen
 * and stop buttons get no handler here and are handed out through accessors. Hiding takes one
 * path: the link only clears MonitorPanelShown, and Follow turns that value into the widget's
 * visibility.
 */
#include "shell/MonitorPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Monitor.h"
#include "shell/Binding.h"
#include "shell/PlayerControls.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

MonitorPanel::MonitorPanel(Station& station, QWidget* parent) : QWidget(parent) {
  setObjectName(u"sPanel16"_s);
  LocalPlayers& players = station.Players();
  Monitor& monitor = players.Monitor();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  listen_ = PlayerControls::Button(this, u"sSpeedButton15"_s, "media-playback-start",
                                   u"Включить прослушивание"_s);
  row->addWidget(listen_);
  stop_ = PlayerControls::Button(this, u"sSpeedButton16"_s, "media-playback-stop",
                                 u"Остановить прослушивание"_s);
  row->addWidget(stop_);
  row->addWidget(PlayerControls::Volume(this, u"sTrackBar1"_s, monitor.Slider));
  auto* quality = new QPushButton(u"Настройки качества"_s, this);
  quality->setObjectName(u"sButton1"_s);
  quality->setFlat(true);
  // The capture refers to the station's Monitor itself, not to the local name, so it stays valid
  // after the constructor as long as the station lives.
  connect(quality, &QPushButton::clicked, this, [&monitor] { monitor.ShowQualitySettings(); });
  row->addWidget(quality);
  auto* hide = new QLabel(u"<a href=\"hide\">Скрыть</a>"_s, this);
  hide->setObjectName(u"sLabel22"_s);
  // The link's target is never read; activating it is the whole signal.
  connect(hide, &QLabel::linkActivated, this, [&players] { players.MonitorPanelShown.Set(false); });
  row->addWidget(hide);
  Follow<bool>(this, players.MonitorPanelShown, [this](bool shown) { setVisible(shown); });
}

}  // namespace tw
