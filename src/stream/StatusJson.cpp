#include "stream/StatusJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "stream/HttpAnswer.h"

namespace tw {

QByteArray StatusJson::Body(const StationStatus& status) {
  const QJsonObject nowPlaying{{QStringLiteral("artist"), status.artist},
                               {QStringLiteral("title"), status.title}};
  const QJsonObject root{{QStringLiteral("name"), status.name},
                         {QStringLiteral("description"), status.description},
                         {QStringLiteral("link"), status.link},
                         {QStringLiteral("genre"), status.genre},
                         {QStringLiteral("nowPlaying"), nowPlaying},
                         {QStringLiteral("listeners"), status.listeners},
                         {QStringLiteral("slowListenersDropped"), status.slowListenersDropped},
                         {QStringLiteral("onAir"), status.onAir}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray StatusJson::Response(const StationStatus& status) {
  return JsonResponse(Body(status));
}

QByteArray StatusJson::JsonResponse(const QByteArray& body) {
  return HttpAnswer::Fresh("application/json", body);
}

}  // namespace tw
