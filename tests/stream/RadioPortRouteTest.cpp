/*
 * Feeds raw request bytes to RadioPortRoute::Classify and checks which route the radio port picks
 * for them. Each row of one table holds the bytes and the expected route, and a single test walks
 * the table. The rows also fix the precedence: the marks of a Windows Media client win over the
 * path and the Accept header, and a complete HTTP request that fits no other route goes to Windows
 * too.
 */
#include <gtest/gtest.h>

#include "stream/RadioPortRoute.h"

namespace tw {
namespace {

using Kind = RadioPortRoute::Kind;
using Mmsh = MmshRequest::Kind;

struct Case {
  const char* name;
  QByteArray bytes;
  Kind want;
  bool icy = false;
  Mmsh windows = Mmsh::PlainAsf;
};

// Asks for the MP3 path and even for titles, yet carries a Windows Media user agent and GUID, so
// it must come out as a describe with icy false. It has to stand above kCases, which copies it
// during initialization.
const QByteArray kFfmpegDescribe =
    "GET /stream.mp3 HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
    "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:1620\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";

// The probe row passes its length, 8, since a plain C string would stop at the first zero byte and
// keep just one. Near misses sit beside the matches: text/htmlx must not count as text/html, nor
// X-Accept as Accept.
const Case kCases[] = {
    {"start of a GET", "GET /str", Kind::Incomplete, false, Mmsh::Incomplete},
    {"MMS-over-TCP probe", QByteArray("\x01\x00\x00\x00\xCE\xFA\x0B\xB0", 8), Kind::Reject, false,
     Mmsh::Reject},
    {"mpv / ffmpeg over http with titles",
     "GET /stream.mp3 HTTP/1.1\r\nUser-Agent: Lavf/59.27.100\r\nAccept: */*\r\n"
     "Range: bytes=0-\r\nConnection: close\r\nHost: h\r\nIcy-MetaData: 1\r\n\r\n",
     Kind::Mp3Stream, true},
    {"MP3 without titles", "GET /stream.mp3 HTTP/1.0\r\nHost: h\r\n\r\n", Kind::Mp3Stream},
    {"header names in any case, bare LF", "GET /stream.mp3 HTTP/1.0\nicy-metadata:1\n\n",
     Kind::Mp3Stream, true},
    {"titles declined", "GET /stream.mp3 HTTP/1.0\r\nIcy-MetaData: 0\r\n\r\n", Kind::Mp3Stream},
    {"query on the stream", "GET /stream.mp3?t=17 HTTP/1.1\r\nIcy-MetaData: 1\r\n\r\n",
     Kind::Mp3Stream, true},
    {"absolute URL", "GET http://h:1620/stream.mp3 HTTP/1.1\r\n\r\n", Kind::Mp3Stream},
    {"path case matters", "GET /Stream.MP3 HTTP/1.1\r\n\r\n", Kind::Windows},
    {"the status", "GET /status.json HTTP/1.1\r\nAccept: */*\r\n\r\n", Kind::Status},
    {"the status, no-store query", "GET /status.json?1 HTTP/1.1\r\n\r\n", Kind::Status},
    {"a browser's root",
     "GET / HTTP/1.1\r\nHost: h\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html,application/"
     "xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n\r\n",
     Kind::ListenPage},
    {"Accept in other case with a parameter", "GET / HTTP/1.1\r\naccept: TEXT/HTML;q=0.5\r\n\r\n",
     Kind::ListenPage},
    {"Accept on a second line", "GET / HTTP/1.1\r\nAccept: */*\r\nAccept: text/html\r\n\r\n",
     Kind::ListenPage},
    {"root without text/html", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", Kind::Windows},
    {"root, no Accept", "GET / HTTP/1.0\r\nUser-Agent: VLC/3.0.24\r\n\r\n", Kind::Windows},
    {"text/html only inside another name", "GET / HTTP/1.1\r\nAccept: text/htmlx\r\n\r\n",
     Kind::Windows},
    {"text/html on another path", "GET /live HTTP/1.1\r\nAccept: text/html\r\n\r\n", Kind::Windows},
    {"text/html in another header", "GET / HTTP/1.1\r\nX-Accept: text/html\r\n\r\n", Kind::Windows},
    {"POST for the stream", "POST /stream.mp3 HTTP/1.0\r\n\r\n", Kind::Windows},
    {"mmsh describe on the MP3 path", kFfmpegDescribe, Kind::Windows, false, Mmsh::Describe},
    {"Windows Media Player asking for a browser's page",
     "GET / HTTP/1.0\r\nAccept: text/html, */*\r\nUser-Agent: NSPlayer/12.0.7601.17514\r\n"
     "Pragma: xClientGUID={3300AD50-2C39-46c0-AE0A-70D3D8A5D8A4}\r\n\r\n",
     Kind::Windows, false, Mmsh::Describe},
    {"play pragma alone on the status path",
     "GET /status.json HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n", Kind::Windows, false, Mmsh::Play},
};

TEST(RadioPortRouteTest, RoutesEachRequest) {
  for (const Case& c : kCases) {
    const RadioPortRoute::Route route = RadioPortRoute::Classify(c.bytes);
    EXPECT_EQ(route.kind, c.want) << c.name;
    EXPECT_EQ(route.icyMetadata, c.icy) << c.name;
    if (c.want == Kind::Windows) {
      EXPECT_EQ(route.windows, c.windows) << c.name;
    }
  }
}

}  // namespace
}  // namespace tw
