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
#include "shell/CommandIcons.h"
#include "shell/CommandKeys.h"
#include "shell/Commands.h"
#include "shell/Led.h"
#include "shell/NamedCommand.h"
#include "shell/PlaylistPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

RadioCommands::RadioCommands(QWidget* window, Station& station)
    : QObject(window), window_(window), station_(station) {
  RadioControl& radio = station.Radio();
  TrackSequencer& tracks = radio.Tracks();
  tw::Microphone& sound = radio.Sound();
  for (const char16_t* name : {u"Button1", u"N118", u"N30"}) {
    WireCommand(window, QString::fromUtf16(name), [&radio] { radio.StartRadio(); });
  }
  for (const char16_t* name : {u"Button2", u"N119", u"N31"}) {
    WireCommand(window, QString::fromUtf16(name), [&radio] { radio.StopRadio(); });
  }
  for (const char16_t* name : {u"Button16", u"N132", u"N29"}) {
    WireCommand(window, QString::fromUtf16(name), [&tracks] { tracks.Previous(); });
  }
  for (const char16_t* name : {u"Button17", u"N131", u"N28"}) {
    WireCommand(window, QString::fromUtf16(name), [&tracks] { tracks.Next(); });
  }
  // The tray's "Начать заново" does what the main menu's "Начать сначала" does.
  for (const char16_t* name : {u"N71", u"TrayStartOver"}) {
    WireCommand(window, QString::fromUtf16(name), [&tracks] { tracks.StartOver(); });
  }
  for (const char16_t* name : {u"ButtonRecordMode", u"N117"}) {
    WireCommand(window, QString::fromUtf16(name), [&sound] { sound.Toggle(); });
  }
  WireCommand(window, u"ButtonCodecs"_s, [&radio] { radio.ShowInstalledCodecs(); });

  // The toggle's look follows the state, not the click.
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>(u"ButtonRecordMode"_s)) {
    button->setCheckable(true);
    Follow<bool>(button, sound.On, [button](bool on) {
      button->setChecked(on);
      button->setIcon(CommandIcon(on ? "media-record" : "audio-input-microphone"));
    });
    Follow<QString>(button, sound.ButtonHint, [button](const QString& hint) {
      button->setToolTip(WithKey(hint, MicrophoneKey()));
    });
  }
  for (QAction* action : window->findChildren<QAction*>(u"N117"_s)) {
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
  for (PlaylistPage* page : window->findChildren<PlaylistPage*>()) {
    connect(page, &PlaylistPage::PlayRowRequested, this,
            [&tracks](int row) { tracks.PlayRow(row); });
  }

  playLamp_ = window->findChild<Led*>(u"JvLED1"_s);
  recordLamp_ = window->findChild<Led*>(u"JvLED2"_s);
  blink_.setInterval(kBlinkMs);
  connect(&blink_, &QTimer::timeout, this, &RadioCommands::Blink);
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
