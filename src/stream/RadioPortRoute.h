#pragma once

#include <QByteArray>

#include "stream/MmshRequest.h"

namespace tw {

// Which answer a request on the radio port gets, beside the Windows Media stream: the MP3
// stream, its playlists, the status for the listen page and for now-playing widgets, the
// listen page itself, or 404 for a browser's request for any other web file. Whatever is none
// of those keeps the classification the radio port has always made (MmshRequest), and a
// request that is MMSH by its agent or pragmas stays MMSH on any path: Windows Media Player,
// the community's player and the FFmpeg/VLC mmsh clients (which also send Icy-MetaData) never
// see the other answers.
//
// Thread contract: stateless functions, called on the stream server thread.
class RadioPortRoute {
 public:
  enum class Kind {
    Incomplete,     // the request head has not fully arrived yet
    Reject,         // as MmshRequest rejects it
    Mp3Stream,      // /stream.mp3
    Status,         // /status.json
    IcecastStatus,  // /status-json.xsl: the status as widgets written for a streaming server read
                    // it
    Playlist,       // /listen.m3u or /listen.pls: the MP3 stream's URL for a player
    ListenPage,     // / from a browser (Accept names text/html)
    History,        // /history.json: the tracks played last
    ListenerChart,  // /listeners.svg: the last day's listeners
    NotFound,       // a browser's request for a page, an image, a style sheet, a site file
    Source,         // PUT or SOURCE: a live presenter's stream (see SourceRequest)
    SourceTitle,    // /admin/metadata: a live presenter's title update
    Windows,        // today's answer: see windows
  };
  enum class PlaylistFormat { M3u, Pls };

  struct Route {
    Kind kind = Kind::Incomplete;
    bool head = false;         // HEAD: the answer's head alone, never a listener
    bool icyMetadata = false;  // Mp3Stream: the request holds "Icy-MetaData: 1"
    PlaylistFormat playlist = PlaylistFormat::M3u;  // Playlist: which one
    QByteArray host;      // the Host header when it is a plain host[:port], else empty
    bool secure = false;  // came over TLS: the URLs it is given are https
    MmshRequest::Kind windows = MmshRequest::Kind::Incomplete;  // Windows: what to send
  };

  // Classifies the bytes received so far on a connection.
  static Route Classify(const QByteArray& received);
};

}  // namespace tw
