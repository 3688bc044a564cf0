#include "stream/IcecastStatusJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "stream/RadioPortRoute.h"
#include "stream/StatusJson.h"
#include "stream/StreamOffers.h"

namespace tw {

namespace {

// "host:port" or "[v6]:port" without its port.
QString HostName(const QByteArray& authority) {
  const qsizetype colon = authority.lastIndexOf(':');
  const bool port = colon >= 0 && authority.indexOf(']') < colon;
  return QString::fromUtf8(port ? authority.first(colon) : authority);
}

}  // namespace

QByteArray IcecastStatusJson::Body(const StationStatus& status, const QByteArray& baseUrl,
                                   const QByteArray& host) {
  QJsonObject stats{{QStringLiteral("admin"), QString()},
                    {QStringLiteral("host"), HostName(host)},
                    {QStringLiteral("location"), QString()},
                    {QStringLiteral("server_id"), QStringLiteral("Tonwell Station")}};
  if (status.onAir) {
    // "Artist - Title" as the stream's own titles say it; the title alone when no artist.
    QString title = status.artist;
    if (!status.artist.isEmpty() && !status.title.isEmpty()) {
      title += QStringLiteral(" - ");
    }
    title += status.title;
    // One source per stream, as such a server lists its mounts: an object for one (with all
    // the station's listeners, as ever), an array with each stream's own for several.
    QJsonArray sources;
    const std::vector<StreamFormat> offered = StreamOffers::Offered(status);
    for (const StreamFormat f : offered) {
      StationStatus::Offer offer = status.OfferOf(f);
      if (offered.size() == 1) {
        offer.listeners = status.listeners;
      }
      sources.append(QJsonObject{
          {QStringLiteral("listenurl"), QString::fromUtf8(baseUrl + RadioPortRoute::PathOf(f))},
          {QStringLiteral("title"), title},
          {QStringLiteral("listeners"), offer.listeners},
          {QStringLiteral("server_name"), status.name},
          {QStringLiteral("server_description"), status.description},
          {QStringLiteral("server_url"), status.link},
          {QStringLiteral("server_type"), QString::fromLatin1(StreamOffers::ContentType(f))},
          {QStringLiteral("genre"), status.genre},
          {QStringLiteral("bitrate"), offer.kbps}});
    }
    stats.insert(QStringLiteral("source"),
                 sources.size() == 1 ? QJsonValue(sources.first()) : QJsonValue(sources));
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("icestats"), stats}})
      .toJson(QJsonDocument::Compact);
}

QByteArray IcecastStatusJson::Response(const StationStatus& status, const QByteArray& baseUrl,
                                       const QByteArray& host) {
  return StatusJson::JsonResponse(Body(status, baseUrl, host));
}

}  // namespace tw
