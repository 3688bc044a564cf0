#pragma once

#include <QByteArray>

namespace tw {

// What a client of the radio port asks for, judged from the first bytes of its connection.
// Players that speak the Windows Media HTTP streaming protocol (MMSH) get framed chunks; any
// other HTTP client gets the bare ASF stream; anything that is not HTTP is closed at once, so a
// player probing for MMS over TCP falls back to HTTP within milliseconds instead of waiting out
// its own time-outs.
//
// Thread contract: stateless functions, called on the stream server thread.
class MmshRequest {
 public:
  enum class Kind {
    Incomplete,  // the request head has not fully arrived yet
    Reject,      // not an HTTP GET/POST/HEAD/PUT/SOURCE (MMS-over-TCP probe, RTSP, garbage) or
                 // too long
    Describe,    // MMSH header request: the header chunk, then the server closes
    Play,        // MMSH play request: the header chunk, then data chunks from the live point
    PlainAsf,    // any other HTTP request: the bare ASF header and packets
  };

  // A request head longer than this is refused: real players send well under 1 KiB, and the
  // bound keeps a client that never ends its head from growing our buffer.
  static constexpr int kMaxHeadBytes = 16 * 1024;

  // Classifies the bytes received so far on a connection.
  static Kind Classify(const QByteArray& received);
};

}  // namespace tw
