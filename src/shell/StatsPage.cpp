/*
 * Shows listener history as a chart, a table of recent tracks and two rankings. Reload asks the
 * loader for the chosen period, and the loader's Loaded signal brings the result to Show, which
 * fills the chart, the figures and the rankings. The recent tracks take another path: ShowRecent
 * reads them straight from the recorder, without the loader. Show keeps the chart it was given in
 * chart_, which Hovered and Export read later, so both do nothing useful until a first load has
 * arrived.
 */
#include "shell/StatsPage.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "station/OperatorPrompt.h"
#include "stats/HistoryExport.h"
#include "stats/HistoryLoader.h"
#include "stats/StatsRecorder.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A row that lost listeners stands out in this colour.
const QColor kLostColour(0xf4, 0xc7, 0xc3);

// Takes seconds since the epoch and prints them in local time.
QString Time(qint64 seconds, const QString& format = u"dd.MM.yyyy HH:mm"_s) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(format);
}

// Gains get an explicit plus: 3 gives "+3", 0 gives "0" and -2 gives "-2", whose minus comes from
// the number itself.
QString Signed(int change) {
  return change > 0 ? u"+"_s + QString::number(change) : QString::number(change);
}

// The track's title takes the width the figures leave, so the figures are never cut.
QTableWidget* Table(const QStringList& headers, int titleColumn, QWidget* parent) {
  auto* table = new QTableWidget(0, int(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setWordWrap(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  QHeaderView* header = table->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
  return table;
}

// The row must exist already, so callers set the row count first. The table owns the items, and
// setItem deletes the one it replaces, so refilling a row leaks nothing.
void SetRow(QTableWidget* table, int row, const QStringList& cells, bool lost) {
  for (int column = 0; column < cells.size(); ++column) {
    auto* item = new QTableWidgetItem(cells.at(column));
    if (lost) {
      item->setBackground(kLostColour);
    }
    table->setItem(row, column, item);
  }
}

void FillTracks(QTableWidget* table, const std::vector<HistoryChart::Track>& tracks) {
  table->setRowCount(int(tracks.size()));
  for (int row = 0; row < int(tracks.size()); ++row) {
    const HistoryChart::Track& t = tracks[std::size_t(row)];
    SetRow(table, row, {t.title, QString::number(t.plays), Signed(t.change)}, t.change < 0);
    // The tooltip goes on the item SetRow has just created; before that call item(row, 0) would be
    // null for a new row.
    table->item(row, 0)->setToolTip(t.path);
  }
}

}  // namespace

// Both references are kept or used after construction, so the recorder and the prompt must outlive
// the page. The loader is the page's child and goes with it. No history is requested here; the
// first showEvent does that.
StatsPage::StatsPage(StatsRecorder& recorder, const Clock& clock, OperatorPrompt& prompt,
                     QWidget* parent)
    : QWidget(parent),
      recorder_(recorder),
      prompt_(prompt),
      loader_(new HistoryLoader(recorder.Folder(), clock, this)) {
  auto* column = new QVBoxLayout(this);

  auto* controls = new QHBoxLayout;
  periods_ = new QButtonGroup(this);
  const std::pair<HistoryPeriod, QString> periods[] = {{HistoryPeriod::Day, u"24 часа"_s},
                                                       {HistoryPeriod::Week, u"7 дней"_s},
                                                       {HistoryPeriod::Month, u"30 дней"_s}};
  for (const auto& [period, caption] : periods) {
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(u"StatsPeriod"_s + QString::number(int(period)));
    // The button's id is the period's enum value, which lets Period() cast the checked id straight
    // back.
    periods_->addButton(button, int(period));
    controls->addWidget(button);
  }
  // One button must be checked from the start: with none, checkedId() is -1, which is not a
  // period.
  periods_->button(int(HistoryPeriod::Day))->setChecked(true);
  connect(periods_, &QButtonGroup::idClicked, this, &StatsPage::Reload);
  controls->addSpacing(16);
  peak_ = new QLabel(this);
  peak_->setObjectName(u"StatsPeak"_s);
  hours_ = new QLabel(this);
  hours_->setObjectName(u"StatsHours"_s);
  controls->addWidget(peak_);
  controls->addSpacing(16);
  controls->addWidget(hours_);
  controls->addStretch(1);
  auto* exportButton = new QPushButton(u"Экспорт…"_s, this);
  exportButton->setObjectName(u"StatsExport"_s);
  connect(exportButton, &QPushButton::clicked, this, &StatsPage::Export);
  controls->addWidget(exportButton);
  column->addLayout(controls);

  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(4, 4, 4, 4));
  stream_ = new QLineSeries(chart);
  stream_->setName(u"Слушатели радио"_s);
  chat_ = new QLineSeries(chart);
  chat_->setName(u"Пользователи чата"_s);
  chart->addSeries(stream_);
  chart->addSeries(chat_);
  timeAxis_ = new QDateTimeAxis(chart);
  countAxis_ = new QValueAxis(chart);
  countAxis_->setLabelFormat(u"%d"_s);
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(countAxis_, Qt::AlignLeft);
  // A series can be attached only to an axis of the same chart, so the series and both axes are
  // added to the chart first. Sharing the axes keeps the two lines on one scale.
  for (QLineSeries* series : {stream_, chat_}) {
    series->attachAxis(timeAxis_);
    series->attachAxis(countAxis_);
    connect(series, &QLineSeries::hovered, this, &StatsPage::Hovered);
  }
  view_ = new QChartView(chart, this);
  view_->setObjectName(u"StatsChart"_s);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setMinimumHeight(220);
  column->addWidget(view_, 3);

  auto* lists = new QHBoxLayout;
  auto* recentBox = new QGroupBox(u"Последние треки"_s, this);
  recent_ =
      Table({u"Начало"_s, u"Трек"_s, u"Слушатели"_s, u"Изменение"_s, u"Окончание"_s}, 1, recentBox);
  recent_->setObjectName(u"StatsRecent"_s);
  (new QVBoxLayout(recentBox))->addWidget(recent_);
  lists->addWidget(recentBox, 3);
  // The tracks that kept and lost most share one place beside the last tracks, so the last
  // tracks' five columns fit the window's first width without scrolling sideways.
  auto* ranks = new QTabWidget(this);
  ranks->setObjectName(u"StatsRanks"_s);
  best_ = Table({u"Трек"_s, u"Эфиров"_s, u"Изменение"_s}, 0, ranks);
  best_->setObjectName(u"StatsBest"_s);
  ranks->addTab(best_, u"Удерживают слушателей"_s);
  worst_ = Table({u"Трек"_s, u"Эфиров"_s, u"Изменение"_s}, 0, ranks);
  worst_->setObjectName(u"StatsWorst"_s);
  ranks->addTab(worst_, u"Теряют слушателей"_s);
  lists->addWidget(ranks, 2);
  column->addLayout(lists, 2);

  connect(loader_, &HistoryLoader::Loaded, this, &StatsPage::Show);
  connect(&recorder_, &StatsRecorder::PlaysChanged, this, &StatsPage::ShowRecent);
  // A hidden page skips the reading of history; showEvent reloads, so it catches up when it is
  // opened.
  connect(&recorder_, &StatsRecorder::Sampled, this, [this] {
    if (isVisible()) {
      Reload();
    }
  });
  // PlaysChanged reports later changes only, so the plays the recorder already holds are filled in
  // here.
  ShowRecent();
}

StatsPage::~StatsPage() = default;

HistoryPeriod StatsPage::Period() const {
  return HistoryPeriod(periods_->checkedId());
}

void StatsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Reload();
}

void StatsPage::Reload() {
  loader_->Load(Period());
}

void StatsPage::Show(std::shared_ptr<const HistoryChart> chart, HistoryPeriod period) {
  if (period != Period()) {
    return;  // the operator has chosen another period meanwhile; its load follows
  }
  // Keeps the chart alive for Hovered and Export after the loader has let go of it.
  chart_ = std::move(chart);
  QList<QPointF> stream;
  QList<QPointF> chat;
  stream.reserve(qsizetype(chart_->points.size()));
  chat.reserve(qsizetype(chart_->points.size()));
  int top = 0;
  for (const HistoryChart::Point& p : chart_->points) {
    // QDateTimeAxis counts in milliseconds since the epoch while the points are in seconds.
    // Hovered divides by 1000 again, so the two must change together.
    const double x = double(p.time) * 1000.0;
    stream.append(QPointF(x, p.stream));
    chat.append(QPointF(x, p.chat));
    top = std::max({top, p.stream, p.chat});
  }
  // Replacing the whole list redraws the line once, where appending point by point would signal
  // each addition.
  stream_->replace(stream);
  chat_->replace(chat);
  timeAxis_->setRange(QDateTime::fromSecsSinceEpoch(chart_->from),
                      QDateTime::fromSecsSinceEpoch(chart_->to));
  timeAxis_->setFormat(period == HistoryPeriod::Day ? u"HH:mm"_s : u"dd.MM"_s);
  // One above the highest count keeps the line off the upper edge, and 5 is the least range: a top
  // of 12 gives 13, while a top of 0, as with no points, gives 5. applyNiceNumbers then widens the
  // range to round tick values.
  countAxis_->setRange(0, std::max(top + 1, 5));
  countAxis_->applyNiceNumbers();
  // With a peak of 0 there is no moment worth naming, so a dash stands in for the number and its
  // time.
  peak_->setText(chart_->peak > 0 ? u"Пик: %1 (%2)"_s.arg(chart_->peak).arg(Time(chart_->peakTime))
                                  : u"Пик: -"_s);
  hours_->setText(u"Часов прослушивания: %1"_s.arg(chart_->listenerHours, 0, 'f', 1));
  FillTracks(best_, chart_->best);
  FillTracks(worst_, chart_->worst);
  emit ChartShown();
}

void StatsPage::ShowRecent() {
  const std::deque<PlayRecord>& plays = recorder_.RecentPlays();
  recent_->setRowCount(int(plays.size()));
  int row = 0;
  // Walks the deque from its back, so the play added at the back gets row 0.
  for (auto it = plays.rbegin(); it != plays.rend(); ++it, ++row) {
    SetRow(
        recent_, row,
        {Time(it->start), it->title, u"%1 → %2"_s.arg(it->listenersAtStart).arg(it->listenersAtEnd),
         Signed(it->Change()), TrackEndCaption(it->ended)},
        it->Change() < 0);
    // The title is in column 1 here, after the start time, unlike the rankings, where it is column
    // 0.
    recent_->item(row, 1)->setToolTip(it->path);
  }
}

void StatsPage::Hovered(const QPointF& point, bool state) {
  // The signal also comes with state false when the mouse leaves the line, which hides the
  // tooltip. The check for empty points matters below, where std::prev needs at least one element.
  if (!state || !chart_ || chart_->points.empty()) {
    QToolTip::hideText();
    return;
  }
  // The chart's point nearest in time to the one under the mouse.
  const qint64 at = qint64(point.x() / 1000.0);
  const auto& points = chart_->points;
  // Finds the first point not earlier than the mouse, which requires points in ascending time.
  auto it = std::lower_bound(points.begin(), points.end(), at,
                             [](const HistoryChart::Point& p, qint64 t) { return p.time < t; });
  // Past the last point the last one is taken; otherwise the earlier neighbour wins only if
  // strictly nearer. With points at 60 and 120, a mouse at 80 is 20 from the first and 40 from the
  // second, so 60 is chosen; at 90 the distances are equal and 120 stays.
  if (it == points.end() || (it != points.begin() && at - std::prev(it)->time < it->time - at)) {
    it = std::prev(it);
  }
  QToolTip::showText(QCursor::pos(),
                     u"%1\nСлушатели радио: %2\nПользователи чата: %3"_s.arg(Time(it->time))
                         .arg(it->stream)
                         .arg(it->chat),
                     view_);
}

// Writes the samples behind the chart last shown, without loading anything again. An empty path
// from the prompt ends it with no file written; a failed write is reported to the operator with
// the error's text.
void StatsPage::Export() {
  if (!chart_) {
    return;
  }
  const QString path = prompt_.SaveFileName(u"Экспорт статистики"_s, u"CSV (*.csv)"_s, u"csv"_s);
  if (path.isEmpty()) {
    return;
  }
  const Result written = HistoryExport::Write(path, chart_->samples);
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

}  // namespace tw
