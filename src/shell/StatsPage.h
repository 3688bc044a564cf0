#pragma once

#include <QWidget>
#include <memory>

#include "stats/HistoryChart.h"
#include "stats/HistoryPeriod.h"

class QButtonGroup;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QTableWidget;
class QValueAxis;

namespace tw {

class Clock;
class HistoryLoader;
class OperatorPrompt;
class StatsRecorder;

// The page "Статистика": the listeners of the last 24 hours, 7 days or 30 days as a chart
// (stream listeners and chat players), the peak and the hours listened, the tracks played
// last with the listeners each gained or lost, the tracks that kept and lost most listeners
// over the period, and the period's export. The history is read on the loader's worker; the
// page shows the last chart it got and asks for a new one when shown, when the period
// changes and, while shown, at each minute's sample.
class StatsPage : public QWidget {
  Q_OBJECT
 public:
  StatsPage(StatsRecorder& recorder, const Clock& clock, OperatorPrompt& prompt,
            QWidget* parent = nullptr);
  ~StatsPage() override;

 signals:
  void ChartShown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Reload();
  void Show(std::shared_ptr<const HistoryChart> chart, HistoryPeriod period);
  void ShowRecent();
  void Export();
  void Hovered(const QPointF& point, bool state);
  HistoryPeriod Period() const;

  StatsRecorder& recorder_;
  OperatorPrompt& prompt_;
  HistoryLoader* loader_;
  std::shared_ptr<const HistoryChart> chart_;
  QButtonGroup* periods_;
  QChartView* view_;
  QLineSeries* stream_;
  QLineSeries* chat_;
  QDateTimeAxis* timeAxis_;
  QValueAxis* countAxis_;
  QLabel* peak_;
  QLabel* hours_;
  QTableWidget* recent_;
  QTableWidget* best_;
  QTableWidget* worst_;
};

}  // namespace tw
