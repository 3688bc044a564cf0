/*
 * Builds the station's status document from one snapshot and wraps it as an HTTP answer. Response
 * passes the result of Body to JsonResponse, which takes finished bytes and so also serves for a
 * JSON body made elsewhere.
 */
#include "stream/StatusJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "stream/HttpAnswer.h"
#include "stream/RadioPortRoute.h"
#include "stream/StreamOffers.h"

namespace tw {

QByteArray StatusJson::Body(const StationStatus& status) {
  const QJsonObject nowPlaying{{QStringLiteral("artist"), status.artist},
                               {QStringLiteral("title"), status.title}};
  QJsonArray streams;
  // Streams that are switched off are left out entirely, not listed as off, and the array keeps
  // the order Offered gives.
  for (const StreamFormat f : StreamOffers::Offered(status)) {
    // Read through OfferOf, not from the offers array, because the main MP3 stream's bitrate comes
    // from mp3Kbps.
    const StationStatus::Offer offer = status.OfferOf(f);
    streams.append(
        QJsonObject{{QStringLiteral("path"), QString::fromLatin1(RadioPortRoute::PathOf(f))},
                    {QStringLiteral("type"), QString::fromLatin1(StreamOffers::ContentType(f))},
                    {QStringLiteral("bitrate"), offer.kbps},
                    {QStringLiteral("listeners"), offer.listeners}});
  }
  // QJsonObject keeps its keys sorted, so the order written here is not the order in the output.
  const QJsonObject root{{QStringLiteral("name"), status.name},
                         {QStringLiteral("description"), status.description},
                         {QStringLiteral("link"), status.link},
                         {QStringLiteral("genre"), status.genre},
                         {QStringLiteral("nowPlaying"), nowPlaying},
                         {QStringLiteral("listeners"), status.listeners},
                         {QStringLiteral("slowListenersDropped"), status.slowListenersDropped},
                         {QStringLiteral("onAir"), status.onAir},
                         {QStringLiteral("streams"), streams}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray StatusJson::Response(const StationStatus& status) {
  return JsonResponse(Body(status));
}

QByteArray StatusJson::JsonResponse(const QByteArray& body) {
  return HttpAnswer::Fresh("application/json", body);
}

}  // namespace tw
