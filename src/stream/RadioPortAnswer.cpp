#include "stream/RadioPortAnswer.h"

#include "stream/HttpAnswer.h"
#include "stream/IcecastStatusJson.h"
#include "stream/ListenPage.h"
#include "stream/ListenPlaylist.h"
#include "stream/StatusJson.h"
#include "stream/StreamOffers.h"

namespace tw {

QByteArray RadioPortAnswer::BaseUrl(const QByteArray& host, bool secure) {
  return (secure ? "https://" : "http://") + host;
}

QByteArray RadioPortAnswer::StreamUrl(const QByteArray& host, bool secure, StreamFormat format) {
  return BaseUrl(host, secure) + RadioPortRoute::PathOf(format);
}

QList<ListenPlaylist::Entry> RadioPortAnswer::PlaylistEntries(const StationStatus& status,
                                                              const QByteArray& host, bool secure) {
  QList<ListenPlaylist::Entry> entries;
  for (const StreamFormat f : StreamOffers::Offered(status)) {
    // The main stream under the station's name alone, the others with their format.
    const QString title = f == StreamFormat::Mp3
                              ? status.name
                              : status.name + QStringLiteral(" (") +
                                    StreamOffers::Label(f, status.OfferOf(f).kbps) + u')';
    entries.append({StreamUrl(host, secure, f), title});
  }
  return entries;
}

QByteArray RadioPortAnswer::Build(const RadioPortRoute::Route& route, const StationStatus& status,
                                  const QByteArray& host) {
  using Kind = RadioPortRoute::Kind;
  QByteArray answer;
  switch (route.kind) {
    case Kind::Status:
      answer = StatusJson::Response(status);
      break;
    case Kind::IcecastStatus:
      answer = IcecastStatusJson::Response(status, BaseUrl(host, route.secure), host);
      break;
    case Kind::Playlist:
      answer =
          ListenPlaylist::Response(route.playlist, PlaylistEntries(status, host, route.secure));
      break;
    case Kind::ListenPage:
      answer = ListenPage::Response(status);
      break;
    case Kind::History:
      answer = StatusJson::JsonResponse(status.recentPlays.isEmpty() ? QByteArray("{\"plays\":[]}")
                                                                     : status.recentPlays);
      break;
    case Kind::ListenerChart:
      answer = status.listenerChart.isEmpty() ? HttpAnswer::NotFound()
                                              : HttpAnswer::Svg(status.listenerChart);
      break;
    default:
      answer = HttpAnswer::NotFound();
  }
  return route.head ? HttpAnswer::HeadOf(answer) : answer;
}

}  // namespace tw
