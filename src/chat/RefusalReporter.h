#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace tw {

// Reports connections refused for a limit without flooding the report: the first at once,
// the rest of each minute in one line when the minute ends. Main thread only.
class RefusalReporter : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 60 * 1000;

  // report takes the line's text.
  explicit RefusalReporter(std::function<void(const QString&)> report, QObject* parent = nullptr,
                           int intervalMs = kIntervalMs);

  // One refused connection from address, for the reason given as text.
  void Refused(const QString& address, const QString& reason);

  // "Соединение отклонено (<address>): <reason>", with the count when it stands for more.
  static QString Line(const QString& address, const QString& reason, int count);

 private:
  void ReportWaiting();

  std::function<void(const QString&)> report_;
  int intervalMs_;
  QElapsedTimer sinceLine_;
  QTimer flush_;
  int waiting_ = 0;  // refused since the last line
  QString lastAddress_;
  QString lastReason_;
};

}  // namespace tw
