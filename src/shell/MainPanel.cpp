/*
 * Lays out the main panel as one row: command buttons, the menu button, lamps, status, radio time,
 * preview meter and playlist counters. The radio, microphone and publish buttons are built
 * disabled and stored in buttons_ for other code to wire, while the menu and tray buttons work at
 * once. The displays bound here follow observables of the station, which must therefore outlive
 * the panel. Widgets are children of the panel and appear from left to right in the order they are
 * added to the row.
 */
#include "shell/MainPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Preview.h"
#include "broadcast/RadioControl.h"
#include "playlist/Playlist.h"
#include "shell/Binding.h"
#include "shell/CommandIcons.h"
#include "shell/CommandKeys.h"
#include "shell/Led.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kIconSize = 22;
constexpr int kMeterWidth = 60;

QToolButton* Button(QWidget* parent, const char* name, const QString& caption, bool enabled) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  // The caption serves as both text and hint; code that adds a key to the hint later reads it back
  // from the tool tip.
  button->setText(caption);
  button->setToolTip(caption);
  button->setEnabled(enabled);
  return button;
}

// A picture button: the caption is its hint, so the panel fits the window's width.
QToolButton* Button(QWidget* parent, const char* name, const QString& caption, bool enabled,
                    const char* picture) {
  QToolButton* button = Button(parent, name, caption, enabled);
  button->setIcon(CommandIcon(picture));
  // Only the style hides the text, which stays set, so a button can show it again by changing the
  // style, as the main menu button does.
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(kIconSize, kIconSize));
  return button;
}

// A small read-only panel named by its hint.
QLabel* Panel(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* panel = new QLabel(text, parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setToolTip(hint);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAlignment(Qt::AlignCenter);
  panel->setMinimumWidth(40);
  return panel;
}

}  // namespace

MainPanel::MainPanel(Station& station, QMenu* mainMenu, QWidget* parent) : QWidget(parent) {
  setObjectName(u"Panel1"_s);
  auto* row = new QHBoxLayout(this);
  const struct {
    const char* name;
    const char16_t* caption;
    const char* picture;
    QKeySequence key;
  } commands[] = {
      {"Button1", u"Старт радио", "media-playback-start", StartRadioKey()},
      {"Button2", u"Остановить радио", "media-playback-stop", StopRadioKey()},
      {"Button16", u"Предыдущий", "media-skip-backward", PreviousTrackKey()},
      {"Button17", u"Следующий", "media-skip-forward", NextTrackKey()},
  };
  // Matched to commands by index, so both lists must keep the same order and length. For example,
  // i = 2 builds "Button16" with the previous-track key and stores it in buttons_.previousTrack. A
  // row moved in one list alone would give a button another's command.
  QAbstractButton** const places[] = {&buttons_.startRadio, &buttons_.stopRadio,
                                      &buttons_.previousTrack, &buttons_.nextTrack};
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    const auto& c = commands[i];
    QToolButton* button = Button(this, c.name, QString::fromUtf16(c.caption), false, c.picture);
    // The key is only named in the hint and not set on the button: the main menu's action carries
    // it, and a second holder in the same window would make the shortcut ambiguous, so that
    // neither fires.
    button->setToolTip(WithKey(button->toolTip(), c.key));
    row->addWidget(button);
    *places[i] = button;
  }
  QToolButton* microphone =
      Button(this, "ButtonRecordMode", u"Включить микрофон"_s, false, "audio-input-microphone");
  microphone->setCheckable(true);
  row->addWidget(microphone);
  buttons_.microphone = microphone;

  QToolButton* menu = Button(this, "ButtonMainMenu", u"Главное меню"_s, true, "open-menu");
  // Replaces the icon-only style set by Button, so this one shows its caption beside the picture.
  menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // setMenu does not take ownership, so the menu must be kept alive and deleted by its own parent
  // or creator.
  menu->setMenu(mainMenu);
  // One press opens the menu at once; the button has no action of its own to run instead.
  menu->setPopupMode(QToolButton::InstantPopup);
  menu->setToolTip(WithKey(menu->toolTip(), MainMenuKey()));
  // The menu opens from the keyboard too.
  auto* openMenu = new QAction(this);
  openMenu->setShortcut(MainMenuKey());
  // The key works wherever the focus is in the window, but only because the action is added to the
  // panel below: an action that belongs to no widget never gets its shortcut.
  openMenu->setShortcutContext(Qt::WindowShortcut);
  connect(openMenu, &QAction::triggered, menu, &QToolButton::showMenu);
  addAction(openMenu);
  row->addWidget(menu);
  buttons_.publish = Button(this, "sSpeedButton1", u"Отправить на FTP"_s, false, "document-send");
  row->addWidget(buttons_.publish);
  QToolButton* tray = Button(this, "sSpeedButton2", u"Свернуть в трей"_s, true, "go-down");
  connect(tray, &QToolButton::clicked, this, &MainPanel::TrayRequested);
  row->addWidget(tray);

  auto* playLamp = new Led(Qt::green, this);
  playLamp->setObjectName(u"JvLED1"_s);
  playLamp->setToolTip(u"Статус воспроизведения"_s);
  row->addWidget(playLamp);
  auto* recordLamp = new Led(Qt::red, this);
  recordLamp->setObjectName(u"JvLED2"_s);
  recordLamp->setToolTip(u"Статус записи"_s);
  row->addWidget(recordLamp);

  auto* status = new QLabel(u"Отключено"_s, this);
  status->setObjectName(u"LabelStatus"_s);
  status->setFrameShape(QFrame::StyledPanel);
  row->addWidget(status);
  QLabel* radioTime = Panel(this, "Panel29", u"0:00"_s, u"Время работы радио"_s);
  BindText(radioTime, station.Radio().RadioTime);
  // Binding can replace the starting text with an empty one when the radio has no time yet, so the
  // zero is put back. This is done once, here, and not on later changes.
  if (radioTime->text().isEmpty()) {
    radioTime->setText(u"0:00"_s);
  }
  row->addWidget(radioTime);
  auto* preview = new QProgressBar(this);
  preview->setObjectName(u"PreviewLevel"_s);
  preview->setToolTip(u"Индикатор звука предпрослушивания"_s);
  preview->setRange(0, 100);
  preview->setValue(0);
  preview->setTextVisible(false);
  preview->setFixedWidth(kMeterWidth);
  Follow<int>(preview, station.Players().Preview().Level,
              [preview](int level) { preview->setValue(level); });
  // Kept as a member beside the local pointer, so the meter can be reached after construction.
  previewMeter_ = preview;
  row->addWidget(preview);
  row->addStretch(1);

  // The playlist's counters: the row last clicked, the row on air, the number of rows.
  Playlist& playlist = station.Playlist();
  // Each label is paired with the count it shows, and the order here is the order on the panel.
  // The labels are already children of the panel, but get their place only when the loop adds them
  // to the row.
  const std::pair<QLabel*, Observable<int>*> counters[] = {
      {Panel(this, "StaticText1", u"0"_s, u"Выбранный"_s), &playlist.Selected},
      {Panel(this, "StaticText2", u"0"_s, u"Текущий"_s), &playlist.Current},
      {Panel(this, "Panel10", u"0"_s, u"Всего"_s), &playlist.Total},
  };
  for (const auto& [label, state] : counters) {
    QLabel* shown = label;  // clang before 16 cannot capture a structured binding
    // The lambda copies the label's pointer, so it does not depend on the counters array, which is
    // gone when the constructor returns.
    Follow<int>(shown, *state, [shown](int n) { shown->setText(QString::number(n)); });
    row->addWidget(label);
  }
}

}  // namespace tw
