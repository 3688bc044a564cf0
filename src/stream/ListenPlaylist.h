#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "stream/RadioPortRoute.h"

namespace tw {

// /listen.m3u and /listen.pls: a playlist of the station's streams, so a page (or a listener)
// can hand the station to a player that opens playlists; a player takes the first entry it
// plays.
//
// Thread contract: stateless, called on the stream thread per request.
class ListenPlaylist {
 public:
  struct Entry {
    QByteArray url;  // the stream's absolute URL
    QString title;   // a station text (controls dropped)
  };
  static QByteArray Body(RadioPortRoute::PlaylistFormat format, const QList<Entry>& entries);
  // The whole answer: head and body.
  static QByteArray Response(RadioPortRoute::PlaylistFormat format, const QList<Entry>& entries);
};

}  // namespace tw
