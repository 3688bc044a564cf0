#pragma once

#include <QByteArray>

#include "stream/MmshRequest.h"

namespace tw {

// Which answer a request on the radio port gets, beside the Windows Media stream: the MP3
// stream, the status for the listen page, or the listen page itself. Whatever is none of
// those keeps the classification the radio port has always made (MmshRequest), and a request
// that is MMSH by its agent or pragmas stays MMSH on any path: Windows Media Player, the
// community's player and the FFmpeg/VLC mmsh clients (which also send Icy-MetaData) never see
// the new answers.
//
// Thread contract: stateless functions, called on the stream server thread.
class RadioPortRoute {
 public:
  enum class Kind {
    Incomplete,  // the request head has not fully arrived yet
    Reject,      // as MmshRequest rejects it
    Mp3Stream,   // GET /stream.mp3
    Status,      // GET /status.json
    ListenPage,  // GET / from a browser (Accept names text/html)
    Windows,     // today's answer: see windows
  };

  struct Route {
    Kind kind = Kind::Incomplete;
    bool icyMetadata = false;  // Mp3Stream: the request holds "Icy-MetaData: 1"
    MmshRequest::Kind windows = MmshRequest::Kind::Incomplete;  // Windows: what to send
  };

  // Classifies the bytes received so far on a connection.
  static Route Classify(const QByteArray& received);
};

}  // namespace tw
