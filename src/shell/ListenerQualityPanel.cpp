#include "shell/ListenerQualityPanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "chat/OperatorActions.h"
#include "shell/Binding.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowSpacing = 2;             // close rows leave the listener list its height
constexpr int kMaxRestartSeconds = 86400;  // a day is the longest pause worth announcing

QLineEdit* Field(QFormLayout* form, const char* name, const QString& label,
                 Observable<QString>& state) {
  // Created without a parent; adding the row hands the field to the widget that owns the form.
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  Bind(edit, state);
  form->addRow(label, edit);
  return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

ListenerQualityPanel::ListenerQualityPanel(Station& station, std::function<quint64()> selectedRow,
                                           QWidget* parent)
    : QWidget(parent) {
  OperatorActionOptions& o = station.Actions().Options;
  // The two groups side by side, so the whole panel fits under the listener list on a small
  // laptop's screen and the list keeps its rows.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);

  auto* quality = new QGroupBox(u"Качество радио пользователей"_s, this);
  auto* qualityForm = new QFormLayout(quality);
  qualityForm->setVerticalSpacing(kRowSpacing);
  Field(qualityForm, "sEdit4", u"Frames In Buffer:"_s, o.FramesInBuffer);
  Field(qualityForm, "sEdit3", u"Latency:"_s, o.PlayerLatency);
  Field(qualityForm, "sEdit2", u"Polling Interval:"_s, o.PollingInterval);
  auto* toOne = Button(quality, "ButtonQualityToSelected", u"Отправить выбранному пользователю"_s);
  auto* toAll = Button(quality, "ButtonQualityToAll", u"Отправить всем пользователям"_s);
  qualityForm->addRow(toOne);
  qualityForm->addRow(toAll);
  connect(toOne, &QPushButton::clicked, this,
          [&station, selectedRow] { station.Actions().SendQuality(selectedRow()); });
  connect(toAll, &QPushButton::clicked, this, [&station] { station.Actions().SendQualityToAll(); });
  row->addWidget(quality);

  auto* restart = new QGroupBox(u"Рестарт радио"_s, this);
  auto* restartForm = new QFormLayout(restart);
  restartForm->setVerticalSpacing(kRowSpacing);
  auto* seconds = new QSpinBox(restart);
  seconds->setObjectName(u"SpinEdit4"_s);
  seconds->setRange(0, kMaxRestartSeconds);
  seconds->setSuffix(u" секунд"_s);
  Bind(seconds, o.RestartSeconds);
  restartForm->addRow(u"Продолжительность:"_s, seconds);
  Field(restartForm, "Edit22", u"Причина рестарта:"_s, o.RestartReason);
  auto* notify = Button(restart, "ButtonRestartNotice", u"Отослать уведомление"_s);
  restartForm->addRow(notify);
  connect(notify, &QPushButton::clicked, this,
          [&station] { station.Actions().SendRestartNotice(); });
  row->addWidget(restart);
}

}  // namespace tw
