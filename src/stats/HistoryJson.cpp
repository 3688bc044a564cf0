/*
 * Turns the recorder's plays into the JSON body in one pass, with no state kept between calls.
 */
#include "stats/HistoryJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "stats/IsoTime.h"

namespace tw {

QByteArray HistoryJson::Body(const std::deque<PlayRecord>& plays) {
  QJsonArray list;
  // Walked from the back, as the newest play stands last here and first in the body.
  for (auto it = plays.rbegin(); it != plays.rend(); ++it) {
    list.append(QJsonObject{
        {QStringLiteral("title"), it->title},
        {QStringLiteral("start"),
         QString::fromLatin1(IsoTime::Format(IsoTime::FromEpoch(it->start, it->offset)))},
        {QStringLiteral("listeners"), it->listenersAtStart},
    });
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("plays"), list}}).toJson(QJsonDocument::Compact);
}

}  // namespace tw
