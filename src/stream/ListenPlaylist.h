#pragma once

#include <QByteArray>
#include <QString>

#include "stream/RadioPortRoute.h"

namespace tw {

// /listen.m3u and /listen.pls: a one-entry playlist that names the MP3 stream, so a page (or
// a listener) can hand the station to a player that opens playlists.
//
// Thread contract: stateless, called on the stream thread per request.
class ListenPlaylist {
 public:
  // streamUrl: the MP3 stream's absolute URL; title: the station's name (controls dropped).
  static QByteArray Body(RadioPortRoute::PlaylistFormat format, const QByteArray& streamUrl,
                         const QString& title);
  // The whole answer: head and body.
  static QByteArray Response(RadioPortRoute::PlaylistFormat format, const QByteArray& streamUrl,
                             const QString& title);
};

}  // namespace tw
