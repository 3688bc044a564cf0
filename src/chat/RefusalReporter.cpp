/*
 * Counts refused connections and reports them in lines spaced by an interval, each line carrying
 * the latest address and reason.
 */
#include "chat/RefusalReporter.h"

namespace tw {

using namespace Qt::StringLiterals;

RefusalReporter::RefusalReporter(std::function<void(const QString&)> report, QObject* parent,
                                 int intervalMs)
    : QObject(parent), report_(std::move(report)), intervalMs_(intervalMs) {
  flush_.setSingleShot(true);
  connect(&flush_, &QTimer::timeout, this, &RefusalReporter::ReportWaiting);
}

QString RefusalReporter::Line(const QString& address, const QString& reason, int count) {
  QString line = u"Соединение отклонено ("_s + address + u"): "_s + reason;
  if (count > 1) {
    line += u" (всего отклонено за минуту: "_s + QString::number(count) + u')';
  }
  return line;
}

void RefusalReporter::Refused(const QString& address, const QString& reason) {
  ++waiting_;
  lastAddress_ = address;
  lastReason_ = reason;
  // With the default minute, refusals at 0, 10 and 20 seconds give one line at once, then a timer
  // of 50 seconds started by the second, and at its end a line with count 2.
  if (!sinceLine_.isValid() || sinceLine_.elapsed() >= intervalMs_) {
    ReportWaiting();
  } else if (!flush_.isActive()) {
    flush_.start(static_cast<int>(intervalMs_ - sinceLine_.elapsed()));
  }
}

void RefusalReporter::ReportWaiting() {
  // The timer can fire after a later refusal has already reported; nothing waits then.
  if (waiting_ == 0) {
    return;
  }
  report_(Line(lastAddress_, lastReason_, waiting_));
  waiting_ = 0;
  sinceLine_.start();
}

}  // namespace tw
