/*
 * Builds one row of small widgets over the station's preview player. Clicks on pause and stop go
 * out as calls on the Preview, while the times, the progress and the hint come back through its
 * observables, so the panel keeps no playback state of its own. The play button gets no handler
 * here; it is only stored so that its getter can hand it out.
 */
#include "shell/PreviewPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Preview.h"
#include "shell/Binding.h"
#include "shell/PlayerControls.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The minimum width keeps the panel from shrinking when the bound text is short or empty.
QLabel* TimePanel(QWidget* parent, const QString& name, Observable<QString>& state) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setToolTip(u"Время"_s);
  label->setFrameShape(QFrame::StyledPanel);
  label->setMinimumWidth(36);
  label->setAlignment(Qt::AlignCenter);
  BindText(label, state);
  return label;
}

}  // namespace

PreviewPanel::PreviewPanel(Station& station, QWidget* parent) : QWidget(parent) {
  setObjectName(u"PanelPreview"_s);
  Preview& preview = station.Players().Preview();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // "Прослушать" runs through the window's player commands, with the playlist's entries.
  play_ = PlayerControls::Button(this, u"sSpeedButton8"_s, "media-playback-start", u"Прослушать"_s);
  row->addWidget(play_);
  QToolButton* pause =
      PlayerControls::Button(this, u"sSpeedButton17"_s, "media-playback-pause", u"Пауза"_s);
  // The lambda holds a reference, so the Preview has to live as long as this button can be
  // clicked.
  connect(pause, &QToolButton::clicked, this, [&preview] { preview.PauseResume(); });
  row->addWidget(pause);
  QToolButton* stop =
      PlayerControls::Button(this, u"sSpeedButton9"_s, "media-playback-stop", u"Остановить"_s);
  connect(stop, &QToolButton::clicked, this, [&preview] { preview.StopPreview(); });
  row->addWidget(stop);
  row->addWidget(TimePanel(this, u"Panel27"_s, preview.Elapsed));
  auto* progress = new QProgressBar(this);
  progress->setObjectName(u"ProgressBar6"_s);
  progress->setTextVisible(false);
  progress->setFixedSize(90, 12);
  // A range of 0 .. 0 would show Qt's busy bar; nothing playing is an empty bar.
  Follow<int>(progress, preview.Maximum,
              [progress](int max) { progress->setMaximum(std::max(max, 1)); });
  // QProgressBar ignores a value above its maximum, so the position is cut to the bar's own limit:
  // with a maximum of 200, position 203 shows a full bar instead of leaving the old value.
  Follow<int>(progress, preview.Position,
              [progress](int v) { progress->setValue(std::min(v, progress->maximum())); });
  Follow<QString>(progress, preview.ProgressHint,
                  [progress](const QString& hint) { progress->setToolTip(hint); });
  row->addWidget(progress);
  row->addWidget(TimePanel(this, u"Panel28"_s, preview.Total));
  row->addWidget(PlayerControls::Volume(this, u"TrackBar5"_s, preview.Slider));
}

}  // namespace tw
