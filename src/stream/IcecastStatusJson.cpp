#include "stream/IcecastStatusJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "stream/StatusJson.h"

namespace tw {

namespace {

// "host:port" or "[v6]:port" without its port.
QString HostName(const QByteArray& authority) {
  const qsizetype colon = authority.lastIndexOf(':');
  const bool port = colon >= 0 && authority.indexOf(']') < colon;
  return QString::fromUtf8(port ? authority.first(colon) : authority);
}

}  // namespace

QByteArray IcecastStatusJson::Body(const StationStatus& status, const QByteArray& listenUrl,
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
    stats.insert(QStringLiteral("source"),
                 QJsonObject{{QStringLiteral("listenurl"), QString::fromUtf8(listenUrl)},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("listeners"), status.listeners},
                             {QStringLiteral("server_name"), status.name},
                             {QStringLiteral("server_description"), status.description},
                             {QStringLiteral("server_url"), status.link},
                             {QStringLiteral("server_type"), QStringLiteral("audio/mpeg")},
                             {QStringLiteral("genre"), status.genre},
                             {QStringLiteral("bitrate"), status.mp3Kbps}});
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("icestats"), stats}})
      .toJson(QJsonDocument::Compact);
}

QByteArray IcecastStatusJson::Response(const StationStatus& status, const QByteArray& listenUrl,
                                       const QByteArray& host) {
  return StatusJson::JsonResponse(Body(status, listenUrl, host));
}

}  // namespace tw
