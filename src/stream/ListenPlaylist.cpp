#include "stream/ListenPlaylist.h"

#include "stream/HttpResponseHead.h"

namespace tw {

QByteArray ListenPlaylist::Body(RadioPortRoute::PlaylistFormat format, const QByteArray& streamUrl,
                                const QString& title) {
  // One line each, whatever the station's name holds.
  const QByteArray name = HttpResponseHead::HeaderSafe(title);
  if (format == RadioPortRoute::PlaylistFormat::Pls) {
    return "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + streamUrl + "\r\nTitle1=" + name +
           "\r\nLength1=-1\r\nVersion=2\r\n";
  }
  return "#EXTM3U\r\n#EXTINF:-1," + name + "\r\n" + streamUrl + "\r\n";
}

QByteArray ListenPlaylist::Response(RadioPortRoute::PlaylistFormat format,
                                    const QByteArray& streamUrl, const QString& title) {
  const QByteArray body = Body(format, streamUrl, title);
  const bool pls = format == RadioPortRoute::PlaylistFormat::Pls;
  HttpResponseHead head("HTTP/1.0 200 OK");
  head.Add("Content-Type", pls ? "audio/x-scpls" : "audio/x-mpegurl; charset=utf-8")
      .Add("Content-Length", QByteArray::number(body.size()))
      .Add("Cache-Control", "no-cache")
      .Add("Content-Disposition",
           pls ? "inline; filename=\"listen.pls\"" : "inline; filename=\"listen.m3u\"")
      .Add("Connection", "close");
  return head.Bytes() + body;
}

}  // namespace tw
