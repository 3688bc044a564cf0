#pragma once

#include <QWidget>

namespace tw {

class EventReport;

// Settings page "Отчет": the report's category switches and its time prefix.
class ReportSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ReportSettingsPage(EventReport& report, QWidget* parent = nullptr);
};

}  // namespace tw
