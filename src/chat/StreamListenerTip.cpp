/*
 * Builds a listener's tool tip as four lines of Russian text, with the byte count scaled to a
 * readable unit.
 */
#include "chat/StreamListenerTip.h"

#include <QLocale>
#include <atomic>

#include "stream/ListenerDetails.h"

using namespace Qt::StringLiterals;

namespace tw {

QString StreamListenerTip::Bytes(quint64 bytes) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  static const QString kUnits[] = {u" КБ"_s, u" МБ"_s, u" ГБ"_s, u" ТБ"_s};
  if (bytes < 1024) {
    return russian.toString(bytes) + u" байт"_s;
  }
  double value = double(bytes) / 1024;
  int unit = 0;
  // 1536 bytes enter as 1.5 and give "1,5 КБ"; 1048576 enter as 1024, are divided once more and
  // give "1,0 МБ". The last unit takes any larger value undivided.
  while (value >= 1024 && unit + 1 < int(std::size(kUnits))) {
    value /= 1024;
    ++unit;
  }
  return russian.toString(value, 'f', 1) + kUnits[unit];
}

QString StreamListenerTip::Text(const ListenerDetails& details) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QString dash = u"—"_s;
  // An empty player or format shows as a dash.
  return u"Подключен: "_s + russian.toString(details.since, u"dd.MM.yyyy hh:mm:ss"_s) +
         u"\nОтправлено: "_s + Bytes(details.bytesSent.load(std::memory_order_relaxed)) +
         u"\nПлеер: "_s + (details.userAgent.isEmpty() ? dash : details.userAgent) +
         u"\nФормат: "_s + (details.format.isEmpty() ? dash : details.format);
}

}  // namespace tw
