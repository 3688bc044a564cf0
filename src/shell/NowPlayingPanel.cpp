/*
 * Builds the now-playing panel and ties its labels, bars and sliders to the observable state of
 * the playlist, the radio and the sound. The helpers at the top each make one kind of control,
 * give it its object name and connect it, so the constructor mostly decides places in the layout.
 * Showing and hiding the panel switch the sound's level reports on and off.
 */
#include "shell/NowPlayingPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "broadcast/Microphone.h"
#include "broadcast/RadioControl.h"
#include "shell/Binding.h"
#include "shell/ElidedLabel.h"
#include "shell/LedBar.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Returns the same widget with its own type, so creating, naming and placing it fit in one
// expression. An empty hint leaves the tool tip alone.
template <typename W>
W* Named(W* widget, const QString& name, const QString& hint = {}) {
  widget->setObjectName(name);
  if (!hint.isEmpty()) {
    widget->setToolTip(hint);
  }
  return widget;
}

// A label whose text and hint both show the state.
QLabel* ShownLabel(QWidget* parent, const QString& name, Observable<QString>& state,
                   const QString& designText) {
  auto* label = Named(new ElidedLabel(designText, parent), name);
  Follow<QString>(label, state, [label, designText](const QString& text) {
    const QString shown = text.isEmpty() ? designText : text;
    label->setText(shown);
    label->setToolTip(shown);
  });
  return label;
}

QProgressBar* Bar(QWidget* parent, const QString& name, Observable<int>& value,
                  Observable<int>& maximum, const QString& hint = {}) {
  auto* bar = Named(new QProgressBar(parent), name, hint);
  bar->setTextVisible(false);
  bar->setMaximumHeight(12);
  BindProgress(bar, value, maximum);
  return bar;
}

QSlider* Volume(QWidget* parent, const QString& name, Observable<int>& state, const QString& hint) {
  auto* slider = Named(new QSlider(Qt::Vertical, parent), name, hint);
  slider->setRange(0, Microphone::kFullVolume);
  // A temporary LedBar is asked for its preferred height, so the sliders stand as tall as the
  // meters beside them.
  slider->setFixedHeight(LedBar(nullptr).sizeHint().height());
  Bind(slider, state);
  return slider;
}

LedBar* Level(QWidget* parent, const QString& name, Observable<int>& state, const QString& hint) {
  auto* bar = Named(new LedBar(parent), name, hint);
  Follow<int>(bar, state, [bar](int v) { bar->SetValue(v); });
  return bar;
}

}  // namespace

NowPlayingPanel::NowPlayingPanel(Station& station, QWidget* parent)
    : QWidget(parent), sound_(station.Radio().Sound()) {
  setObjectName(u"PanelNowPlaying"_s);
  tw::Playlist& playlist = station.Playlist();
  RadioControl& radio = station.Radio();
  NowPlaying& shown = radio.Shown;
  tw::Microphone& sound = radio.Sound();

  // Two lines: the track on air with its clock, then its file and the next track with the
  // list position.
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  QLabel* title =
      ShownLabel(this, u"Label14"_s, playlist.NowPlayingLabel, u"Исполнитель - Название"_s);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  grid->addWidget(title, 0, 0);
  auto* duration = Named(new QLabel(this), u"Label6"_s);
  BindText(duration, shown.Duration);
  grid->addWidget(duration, 0, 1);
  grid->addWidget(Bar(this, u"ProgressBar4"_s, shown.Elapsed, shown.DurationSeconds), 0, 2);
  auto* elapsed = Named(new QLabel(this), u"Panel14"_s, u"Время"_s);
  elapsed->setFrameShape(QFrame::StyledPanel);
  BindText(elapsed, shown.ElapsedText);
  grid->addWidget(elapsed, 0, 3);
  grid->addWidget(
      ShownLabel(this, u"Label4"_s, playlist.CurrentFileLabel, u"Путь воспроизводимого файла"_s), 1,
      0);
  // Spans columns 1 and 2, under the duration and the elapsed bar, which leaves column 3 for the
  // position bar below the clock.
  grid->addWidget(ShownLabel(this, u"PanelNext"_s, playlist.NextTrackLabel, u"Следующий трек"_s), 1,
                  1, 1, 2);
  grid->addWidget(Bar(this, u"ProgressBar1"_s, shown.Position, playlist.PositionMaximum), 1, 3);
  // Spare width is shared 3 to 1 between the title column and the elapsed bar; of 400 spare pixels
  // the titles get about 300.
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 1);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->addLayout(grid, 1);
  row->addWidget(Volume(this, u"TrackBar3"_s, sound.MusicVolume, u"Громкость музыки"_s));
  row->addWidget(Level(this, u"ProgressBar2"_s, sound.MusicLevel, u"Уровень плейлиста"_s));
  row->addWidget(Volume(this, u"TrackBar6"_s, sound.MicrophoneVolume, u"Громкость микрофона"_s));
  row->addWidget(Level(this, u"ProgressBar8"_s, sound.MicrophoneLevel, u"Уровень микрофона"_s));
  // The monitor's meter; the monitor player feeds it.
  row->addWidget(Named(new LedBar(this), u"ProgressBar7"_s, u"Уровень прослушивания"_s));
}

// levelsShown_ pairs the calls: a second show event without a hide between them does not ask for
// the levels again.
void NowPlayingPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!levelsShown_) {
    levelsShown_ = true;
    sound_.ShowLevels(true);
  }
}

// Qt also sends this event when the window is minimized, so the levels stop then too. The flag
// keeps a hide without an earlier show from switching off what was not switched on.
void NowPlayingPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (levelsShown_) {
    levelsShown_ = false;
    sound_.ShowLevels(false);
  }
}

}  // namespace tw
