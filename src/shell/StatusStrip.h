#pragma once

#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tw {

class MonitorPanel;
class PreviewPanel;
class Station;

// The status strip ("Panel17") at the foot of the window: "Обновить IP", the current date and
// time (refreshed every second), the address panel, the connection indicator and the monitor
// panel ("sPanel16", listening to the own stream as a listener would; its players come with
// the local players and are wired by name).
class StatusStrip : public QWidget {
  Q_OBJECT
 public:
  explicit StatusStrip(Station& station, QWidget* parent = nullptr);

  QLabel* DateLabel() const { return date_; }
  QWidget* MonitorPanel() const { return monitor_; }
  QLabel* MonitorHide() const { return monitorHide_; }
  // Image3 "Обновить IP".
  QAbstractButton* RefreshAddressButton() const { return refreshAddress_; }
  tw::MonitorPanel* Monitor() const { return monitorPanel_; }
  tw::PreviewPanel* Preview() const { return preview_; }

  // "hh:mm:ss - d/M/yyyy" with the system's date separator in place of the slash.
  static QString DateFormat();

 private:
  void ShowNow();

  QLabel* date_;
  QWidget* monitor_ = nullptr;
  QLabel* monitorHide_ = nullptr;
  QAbstractButton* refreshAddress_ = nullptr;
  tw::MonitorPanel* monitorPanel_ = nullptr;
  tw::PreviewPanel* preview_ = nullptr;
  QTimer clock_;
};

}  // namespace tw
