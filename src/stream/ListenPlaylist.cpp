/*
 * Writes stream entries as PLS or M3U text and wraps the text in an HTTP answer. Response calls
 * Body first, since the head carries the body's byte count, then picks the content type and file
 * name for the same format. Nothing is kept between calls.
 */
#include "stream/ListenPlaylist.h"

#include "stream/HttpResponseHead.h"

namespace tw {

QByteArray ListenPlaylist::Body(RadioPortRoute::PlaylistFormat format,
                                const QList<Entry>& entries) {
  QByteArray body;
  if (format == RadioPortRoute::PlaylistFormat::Pls) {
    body = "[playlist]\r\nNumberOfEntries=" + QByteArray::number(entries.size()) + "\r\n";
    for (qsizetype i = 0; i < entries.size(); ++i) {
      // PLS counts from 1: the entry at index 0 becomes File1, Title1 and Length1. The length of
      // -1 stands for a stream of no known duration.
      const QByteArray n = QByteArray::number(i + 1);
      // One line each, whatever the station's name holds.
      body += "File" + n + '=' + entries[i].url + "\r\nTitle" + n + '=' +
              HttpResponseHead::HeaderSafe(entries[i].title) + "\r\nLength" + n + "=-1\r\n";
    }
    return body + "Version=2\r\n";
  }
  body = "#EXTM3U\r\n";
  for (const Entry& e : entries) {
    // The title ends its line and the URL must follow on the next, so a line break inside the
    // title would be taken for an entry.
    body += "#EXTINF:-1," + HttpResponseHead::HeaderSafe(e.title) + "\r\n" + e.url + "\r\n";
  }
  return body;
}

QByteArray ListenPlaylist::Response(RadioPortRoute::PlaylistFormat format,
                                    const QList<Entry>& entries) {
  const QByteArray body = Body(format, entries);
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
