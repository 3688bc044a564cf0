#pragma once

#include <QByteArrayView>

namespace tw {

// Whether a plain HTTP request on the radio port is a browser's (or a crawler's) request for a
// web file: a page, an image, a style sheet, a script, a site file such as /favicon.ico or
// /robots.txt. Such a request gets 404 and is never a listener; everything else that is not
// one of the port's own answers keeps getting the bare ASF stream, as media players that
// speak plain HTTP ask for it (they send "Accept: */*" or an audio type, or nothing).
//
// Thread contract: stateless functions, called on the stream server thread.
class WebFileRequest {
 public:
  // path: the request's path without its query. accept: every Accept value of the request,
  // joined by ','. fetchDest: the Sec-Fetch-Dest value ("" when absent).
  static bool Is(QByteArrayView path, QByteArrayView accept, QByteArrayView fetchDest);
};

}  // namespace tw
