#include "shell/InfoPage.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "loudness/Normalisation.h"
#include "report/TimeText.h"
#include "shell/Binding.h"
#include "shell/CopyOnClick.h"
#include "shell/ShellTexts.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The object name is plain Latin-1 and the caption UTF-16, which is why BuildStatistics converts
// them with different functions.
struct StatisticLine {
  const char* objectName;
  const char16_t* caption;
};

// In the order of the group; Refresh fills them in the same order.
constexpr std::array<StatisticLine, InfoPage::kStatisticCount> kLines{{
    {"StatPeakListeners", u"Максимум пользователей:"},
    {"StatBannedAddresses", u"IP-адресов в бан-листе:"},
    {"StatChatMessages", u"Сообщений чата:"},
    {"StatErrors", u"Ошибок во время работы:"},
    {"StatForcedStarts", u"Принудительных запусков:"},
    {"StatMicrophoneTime", u"Время работы микрофона:"},
    {"StatRadioTime", u"Время работы радио:"},
}};

QLabel* Link(const QString& caption, const QString& url, QWidget* parent) {
  // Both values go into one arg call, which replaces the markers in a single pass. With chained
  // calls, an address containing "%2F" would have its "%2" taken for the caption's marker. The
  // address is escaped for the attribute, so "&" becomes "&amp;", while the caption is inserted as
  // it is and is read as rich text.
  auto* link = new QLabel(u"<a href=\"%1\">%2</a>"_s.arg(url.toHtmlEscaped(), caption), parent);
  link->setTextFormat(Qt::RichText);
  // A label does not open links by itself unless told to, so the activated target is passed to the
  // desktop here.
  QObject::connect(link, &QLabel::linkActivated, link,
                   [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });
  return link;
}

// One panel of the version strip: its name, then its text with its hint (the name unless
// another is given).
QLabel* VersionPanel(QHBoxLayout* row, QWidget* parent, const QString& caption,
                     const char* objectName, const QString& text, const QString& hint = {}) {
  row->addWidget(new QLabel(caption, parent));
  auto* panel = new QLabel(text, parent);
  panel->setObjectName(QString::fromLatin1(objectName));
  panel->setToolTip(hint.isEmpty() ? caption : hint);
  panel->setFrameShape(QFrame::StyledPanel);
  // An empty value (no genre yet) still reads as a field, not as a check box.
  panel->setMinimumWidth(panel->fontMetrics().averageCharWidth() * 6);
  CopyOnClick(panel);
  row->addWidget(panel);
  return panel;
}

}  // namespace

// BuildStatistics has to come before Refresh, because it fills values_; until then the pointers
// are null and Refresh would write through them.
InfoPage::InfoPage(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
  auto* column = new QVBoxLayout(this);
  column->addWidget(BuildStatistics());
  auto* links = new QHBoxLayout;
  links->addWidget(
      Link(u"Проверить обновления на сайте"_s, station.Installation().ProductUrl(), this));
  links->addWidget(Link(u"Загрузить проигрыватель радио Sonvale Modern"_s,
                        station.Installation().PlayerProductUrl(), this));
  links->addStretch(1);
  column->addLayout(links);
  column->addWidget(BuildProblems());
  column->addStretch(1);
  column->addWidget(BuildVersions());

  connect(&station, &Station::StatisticsChanged, this, &InfoPage::Refresh);
  Refresh();
}

QWidget* InfoPage::BuildStatistics() {
  auto* group = new QGroupBox(u"Статистика"_s, this);
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    auto* value = new QLabel(group);
    value->setObjectName(QString::fromLatin1(kLines[i].objectName));
    form->addRow(QString::fromUtf16(kLines[i].caption), value);
    values_[i] = value;
  }
  loudness_ = new QLabel(group);
  loudness_->setObjectName(u"StatTrackLoudness"_s);
  form->addRow(u"Громкость трека:"_s, loudness_);
  // The gain moves while a track is corrected: the line follows it each second.
  auto* tick = new QTimer(this);
  tick->setInterval(1000);
  connect(tick, &QTimer::timeout, this, [this] {
    if (isVisible()) {
      ShowLoudness();
    }
  });
  tick->start();
  auto* refresh = new QPushButton(u"Обновить"_s, group);
  refresh->setObjectName(u"ButtonRefreshStatistics"_s);
  connect(refresh, &QPushButton::clicked, this, &InfoPage::Refresh);
  auto* reset = new QPushButton(u"Обнулить статистику"_s, group);
  reset->setObjectName(u"ButtonResetStatistics"_s);
  connect(reset, &QPushButton::clicked, this, [this] {
    station_.ResetStatistics();
    Refresh();
  });
  // Disabled until the window wires the broadcast commands, which enable it: the list is the
  // encoder library's, known without a stream running.
  auto* codecs = new QPushButton(u"Установленные кодеки"_s, group);
  codecs->setObjectName(u"ButtonCodecs"_s);
  codecs->setEnabled(false);
  codecs_ = codecs;
  // The commands sit under the figures they refresh or clear, not at the far edge of a wide
  // window; a row keeps them in place while the values' widths change.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh);
  buttons->addWidget(reset);
  buttons->addWidget(codecs);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(group);
  column->addLayout(form);
  column->addSpacing(column->spacing());
  column->addLayout(buttons);
  return group;
}

QWidget* InfoPage::BuildProblems() {
  auto* group = new QGroupBox(u"Проблемы"_s, this);
  auto* text = new QLabel(group);
  text->setObjectName(u"LabelProblems"_s);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  // The adjacent literals join into one string before the suffix applies, so the single _s at the
  // end covers the whole text.
  text->setText(
      u"<span style=\"font-size:9pt\">Причины неудачных подключений пользователей к Вашему "
      u"радио:</span><br>"
      u"&nbsp;- Неверные данные в файле <B>sonvale.ini</B><br>"
      u"&nbsp;- <font color=\"red\">Сервер разработчика недоступен</font><br>"
      u"<span style=\"font-size:9pt\">Причины быстрого или медленного проигрывания "
      u"файлов:</span><br>"
      u"&nbsp;- Плохой формат файла (рекомендуемые параметры: <B>44 KHz</B>, <B>выше 64 kbps</B>)"_s);
  auto* column = new QVBoxLayout(group);
  column->addWidget(text);
  return group;
}

QWidget* InfoPage::BuildVersions() {
  auto* strip = new QWidget(this);
  strip->setObjectName(u"InfoVersionStrip"_s);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  const QString version = QString::fromUtf16(kProgramVersion);
  VersionPanel(row, strip, u"Версия ПО"_s, "Panel2", version);
  BindText(VersionPanel(row, strip, u"Мой ID"_s, "Label24", QString(), u"Ваш ID радиостанции"_s),
           station_.Profile().Id);
  BindText(VersionPanel(row, strip, u"Жанр:"_s, "Label23", QString()),
           station_.Profile().GenreShown);
  VersionPanel(row, strip, u"Версия радио"_s, "Panel7", version);
  VersionPanel(row, strip, u"Версия чата"_s, "Panel26", QString::fromUtf16(kChatVersion));
  row->addStretch(1);
  return strip;
}

void InfoPage::Refresh() {
  const Statistics& stats = station_.Stats();
  const std::array<QString, kStatisticCount> texts{
      QString::number(stats.PeakListeners),    QString::number(stats.BannedAddressCount),
      QString::number(stats.ChatMessageCount), QString::number(stats.ErrorCount),
      QString::number(stats.ForcedStartCount), TimeText::GetTime(stats.MicrophoneSeconds),
      TimeText::GetTime(stats.RadioSeconds),
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    values_[i]->setText(texts[i]);
  }
  ShowLoudness();
}

void InfoPage::ShowLoudness() {
  const Broadcast& radio = station_.Radio().Stream();
  const bool onAir = radio.CurrentStatus() != Broadcast::Status::Idle;
  loudness_->setText(
      station_.Loudness().Describe(onAir ? radio.CurrentPath() : QString(), radio.TrackGainDb()));
}

// Brings the counters up to date each time the page appears, including changes made without a
// signal while it was hidden.
void InfoPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
}

}  // namespace tw
