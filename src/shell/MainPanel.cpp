#include "shell/MainPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include "playlist/Playlist.h"
#include "shell/Binding.h"
#include "shell/Led.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

QToolButton* Button(QWidget* parent, const char* name, const QString& caption, bool enabled) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolTip(caption);
  button->setEnabled(enabled);
  return button;
}

// A picture button: the caption is its hint, so the panel fits the window's width.
QToolButton* Button(QWidget* parent, const char* name, const QString& caption, bool enabled,
                    QStyle::StandardPixmap picture) {
  QToolButton* button = Button(parent, name, caption, enabled);
  button->setIcon(parent->style()->standardIcon(picture));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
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
  row->addWidget(Button(this, "Button1", u"Старт радио"_s, false, QStyle::SP_MediaPlay));
  row->addWidget(Button(this, "Button2", u"Остановить радио"_s, false, QStyle::SP_MediaStop));
  row->addWidget(Button(this, "Button16", u"Предыдущий"_s, false, QStyle::SP_MediaSkipBackward));
  row->addWidget(Button(this, "Button17", u"Следующий"_s, false, QStyle::SP_MediaSkipForward));
  QToolButton* microphone =
      Button(this, "ButtonRecordMode", u"Включить микрофон"_s, false, QStyle::SP_MediaVolume);
  microphone->setCheckable(true);
  row->addWidget(microphone);

  QToolButton* menu = Button(this, "ButtonMainMenu", u"Главное меню"_s, true);
  menu->setMenu(mainMenu);
  menu->setPopupMode(QToolButton::InstantPopup);
  row->addWidget(menu);
  row->addWidget(Button(this, "sSpeedButton1", u"Отправить на FTP"_s, false, QStyle::SP_ArrowUp));
  QToolButton* tray =
      Button(this, "sSpeedButton2", u"Свернуть в трей"_s, true, QStyle::SP_TitleBarMinButton);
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
  BindText(radioTime, station.RadioTime);
  if (radioTime->text().isEmpty()) {
    radioTime->setText(u"0:00"_s);
  }
  row->addWidget(radioTime);
  row->addStretch(1);

  // The playlist's counters: the row last clicked, the row on air, the number of rows.
  Playlist& playlist = station.Playlist();
  const std::pair<QLabel*, Observable<int>*> counters[] = {
      {Panel(this, "StaticText1", u"0"_s, u"Выбранный"_s), &playlist.Selected},
      {Panel(this, "StaticText2", u"0"_s, u"Текущий"_s), &playlist.Current},
      {Panel(this, "Panel10", u"0"_s, u"Всего"_s), &playlist.Total},
  };
  for (const auto& [label, state] : counters) {
    QLabel* shown = label;  // clang before 16 cannot capture a structured binding
    Follow<int>(shown, *state, [shown](int n) { shown->setText(QString::number(n)); });
    row->addWidget(label);
  }
}

}  // namespace tw
