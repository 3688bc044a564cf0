/*
 * Connects the window's broadcast controls to the radio, its track sequencer and its microphone.
 * Commands go out through the wired controls and the playlist pages' signal; state comes back
 * through observables that set buttons, labels, the tray hint and the lamps. The two lamps share
 * one timer and one phase, so they blink in step, and the timer runs only while at least one of
 * their states is on.
 */
#include "shell/RadioCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QWidget>

#include "broadcast/Microphone.h"
#include "broadcast/RadioControl.h"
#include "broadcast/TrackSequencer.h"
#include "shell/Binding.h"
#include "shell/CommandControls.h"
#include "shell/CommandIcons.h"
#include "shell/CommandKeys.h"
#include "shell/Led.h"
#include "shell/PlaylistPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

RadioCommands::RadioCommands(QWidget* window, Station& station, const CommandControls& controls)
    : QObject(window), window_(window), station_(station) {
  RadioControl& radio = station.Radio();
  TrackSequencer& tracks = radio.Tracks();
  tw::Microphone& sound = radio.Sound();
  Wire(controls.startRadio, window, [&radio] { radio.StartRadio(); });
  Wire(controls.stopRadio, window, [&radio] { radio.StopRadio(); });
  Wire(controls.previousTrack, window, [&tracks] { tracks.Previous(); });
  Wire(controls.nextTrack, window, [&tracks] { tracks.Next(); });
  // The tray's "Начать заново" does what the main menu's "Начать сначала" does.
  Wire(controls.startOver, window, [&tracks] { tracks.StartOver(); });
  Wire(controls.microphone, window, [&sound] { sound.Toggle(); });
  Wire(controls.codecs, window, [&radio] { radio.ShowInstalledCodecs(); });

  // The toggle's look follows the state, not the click.
  for (QObject* control : controls.microphone) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr) {
      continue;
    }
    // The button has to be checkable first, since Qt ignores setChecked on one that is not.
    button->setCheckable(true);
    Follow<bool>(button, sound.On, [button](bool on) {
      button->setChecked(on);
      button->setIcon(CommandIcon(on ? "media-record" : "audio-input-microphone"));
    });
    // setToolTip replaces the whole text, so the key is added again on each change of the hint.
    Follow<QString>(button, sound.ButtonHint, [button](const QString& hint) {
      button->setToolTip(WithKey(hint, MicrophoneKey()));
    });
  }
  // Menu entries in the same list take only the check mark; the picture and the hint are left to
  // the buttons.
  for (QObject* control : controls.microphone) {
    auto* action = qobject_cast<QAction*>(control);
    if (action == nullptr) {
      continue;
    }
    action->setCheckable(true);
    Follow<bool>(action, sound.On, [action](bool on) { action->setChecked(on); });
  }

  if (auto* trayInfo = window->findChild<QCheckBox*>(u"CheckBox71"_s)) {
    Bind(trayInfo, radio.Options.TrayTrackInfo);
  }
  if (auto* status = window->findChild<QLabel*>(u"LabelStatus"_s)) {
    BindText(status, radio.Shown.Status);
  }
  if (auto* tray = window->findChild<QSystemTrayIcon*>()) {
    Follow<QString>(tray, radio.Shown.TrayHint,
                    [tray](const QString& hint) { tray->setToolTip(hint); });
  }
  // Each playlist page in the window is connected, and the row number its signal carries goes
  // straight to the sequencer.
  for (PlaylistPage* page : window->findChildren<PlaylistPage*>()) {
    connect(page, &PlaylistPage::PlayRowRequested, this,
            [&tracks](int row) { tracks.PlayRow(row); });
  }

  // The lamps are looked up before the states are followed, because the handler below calls Blink,
  // which uses them. A lamp the window lacks stays null and is skipped there.
  playLamp_ = window->findChild<Led*>(u"JvLED1"_s);
  recordLamp_ = window->findChild<Led*>(u"JvLED2"_s);
  blink_.setInterval(kBlinkMs);
  connect(&blink_, &QTimer::timeout, this, &RadioCommands::Blink);
  // Serves both states, so it ignores its argument and reads the two again: when the microphone
  // goes off while the play lamp's state is still on, the timer must keep running. On a start the
  // phase is set to false and the closing Blink turns it to true, which lights the lamp at once
  // instead of after 700 ms. After a stop the same call puts both lamps out.
  auto lampsChanged = [this](bool) {
    const bool any = station_.Radio().Shown.PlayLamp.Get() || station_.Radio().Sound().On.Get();
    if (any && !blink_.isActive()) {
      phase_ = false;
      blink_.start();
    } else if (!any) {
      blink_.stop();
    }
    Blink();
  };
  Follow<bool>(this, radio.Shown.PlayLamp, lampsChanged);
  Follow<bool>(this, sound.On, lampsChanged);
}

// A lamp is lit only when its own state is on and the phase is true, so with the timer running it
// is 700 ms lit, then 700 ms dark.
void RadioCommands::Blink() {
  phase_ = !phase_;
  if (playLamp_ != nullptr) {
    playLamp_->SetOn(station_.Radio().Shown.PlayLamp.Get() && phase_);
  }
  if (recordLamp_ != nullptr) {
    recordLamp_->SetOn(station_.Radio().Sound().On.Get() && phase_);
  }
}

}  // namespace tw
