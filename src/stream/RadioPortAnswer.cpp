/*
 * Picks the responder for a classified request and returns the finished bytes. The status, the
 * route and the host come in as arguments and nothing is kept between calls, so the same input
 * takes the same path each time.
 */
#include "stream/RadioPortAnswer.h"

#include "stream/HttpAnswer.h"
#include "stream/IcecastStatusJson.h"
#include "stream/ListenPage.h"
#include "stream/ListenPlaylist.h"
#include "stream/StatusJson.h"

namespace tw {

QByteArray RadioPortAnswer::StreamUrl(const QByteArray& host, bool secure) {
  return (secure ? "https://" : "http://") + host + "/stream.mp3";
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
      answer = IcecastStatusJson::Response(status, StreamUrl(host, route.secure), host);
      break;
    case Kind::Playlist:
      answer = ListenPlaylist::Response(route.playlist, StreamUrl(host, route.secure), status.name);
      break;
    case Kind::ListenPage:
      answer = ListenPage::Response(status);
      break;
    case Kind::History:
      // With no plays recorded the client still gets a JSON object with an empty list, so its
      // parser needs no special case.
      answer = StatusJson::JsonResponse(status.recentPlays.isEmpty() ? QByteArray("{\"plays\":[]}")
                                                                     : status.recentPlays);
      break;
    case Kind::ListenerChart:
      answer = status.listenerChart.isEmpty() ? HttpAnswer::NotFound()
                                              : HttpAnswer::Svg(status.listenerChart);
      break;
    // Stream, source and Windows kinds also end here if passed in, as they have no case above.
    default:
      answer = HttpAnswer::NotFound();
  }
  // The full answer is built even for HEAD and then cut down, so both methods go through the same
  // choice of answer.
  return route.head ? HttpAnswer::HeadOf(answer) : answer;
}

}  // namespace tw
