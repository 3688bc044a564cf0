/*
 * Hands raw request bytes to RadioPortRoute::Classify and compares the route it returns with the
 * one expected, with no socket or server behind it. One table covers which answer a request leads
 * to, judged by method, path, query and headers, and for the Windows route also the mmsh kind. A
 * second, smaller table looks at playlist requests and the fields that matter for building a
 * playlist. Failed checks print the row's name and let the remaining rows run.
 */
#include <gtest/gtest.h>

#include "stream/RadioPortRoute.h"

namespace tw {
namespace {

using Kind = RadioPortRoute::Kind;
using Mmsh = MmshRequest::Kind;

// One row of the routing table. Rows are filled by position, so a new field belongs at the end
// with a default, or each existing row has to be edited.
struct Case {
  const char* name;
  // A string literal converts to QByteArray up to its first NUL. Bytes with a NUL inside need the
  // explicit length, as in the MMS-over-TCP row: without the 8 it would be the single byte 0x01.
  QByteArray bytes;
  Kind want;
  // A row that leaves this out still asserts something: the route must not ask for titles.
  // "Icy-MetaData: 0" and a missing header both expect false.
  bool icy = false;
  // Compared only when want is Kind::Windows. Such a row without a value here, like the VLC one,
  // expects PlainAsf.
  Mmsh windows = Mmsh::PlainAsf;
};

const QByteArray kFfmpegDescribe =
    "GET /stream.mp3 HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
    "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:1620\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";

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
    {"text/html on another path", "GET /live HTTP/1.1\r\nAccept: text/html\r\n\r\n",
     Kind::NotFound},
    {"text/html in another header", "GET / HTTP/1.1\r\nX-Accept: text/html\r\n\r\n", Kind::Windows},
    {"POST for the stream", "POST /stream.mp3 HTTP/1.0\r\n\r\n", Kind::Windows},
    {"mmsh describe on the MP3 path", kFfmpegDescribe, Kind::Windows, false, Mmsh::Describe},
    {"Windows Media Player asking for a browser's page",
     "GET / HTTP/1.0\r\nAccept: text/html, */*\r\nUser-Agent: NSPlayer/12.0.7601.17514\r\n"
     "Pragma: xClientGUID={3300AD50-2C39-46c0-AE0A-70D3D8A5D8A4}\r\n\r\n",
     Kind::Windows, false, Mmsh::Describe},
    {"a browser's favicon",
     "GET /favicon.ico HTTP/1.1\r\nHost: h\r\nAccept: image/avif,image/webp,image/apng,"
     "image/svg+xml,image/*,*/*;q=0.8\r\nSec-Fetch-Dest: image\r\n\r\n",
     Kind::NotFound},
    {"favicon without browser headers", "GET /favicon.ico HTTP/1.1\r\nAccept: */*\r\n\r\n",
     Kind::NotFound},
    {"a page by its name",
     "GET /index.html HTTP/1.1\r\nAccept: text/html,*/*;q=0.8\r\nSec-Fetch-Dest: document\r\n\r\n",
     Kind::NotFound},
    {"a style sheet", "GET /listen.css HTTP/1.1\r\nAccept: text/css,*/*;q=0.1\r\n\r\n",
     Kind::NotFound},
    {"an image by its Accept alone", "GET /cover HTTP/1.1\r\nAccept: image/png\r\n\r\n",
     Kind::NotFound},
    {"a script by its destination alone", "GET /app HTTP/1.1\r\nSec-Fetch-Dest: script\r\n\r\n",
     Kind::NotFound},
    {"a crawler's robots.txt", "GET /robots.txt HTTP/1.0\r\n\r\n", Kind::NotFound},
    {"a site file under .well-known", "GET /.well-known/security HTTP/1.1\r\n\r\n", Kind::NotFound},
    {"web file ending in any case, with a query", "GET /Logo.PNG?v=2 HTTP/1.1\r\n\r\n",
     Kind::NotFound},
    {"VLC over plain http",
     "GET / HTTP/1.1\r\nHost: h:1620\r\nAccept: */*\r\nAccept-Language: en_US\r\n"
     "User-Agent: VLC/3.0.24 LibVLC/3.0.24\r\nRange: bytes=0-\r\n\r\n",
     Kind::Windows},
    {"a player's own path", "GET /live.wma HTTP/1.1\r\nAccept: */*\r\n\r\n", Kind::Windows},
    {"a dotted directory is no file ending", "GET /v1.2/live HTTP/1.1\r\n\r\n", Kind::Windows},
    {"an audio element in one browser",
     "GET / HTTP/1.1\r\nAccept: */*\r\nSec-Fetch-Dest: audio\r\nRange: bytes=0-\r\n\r\n",
     Kind::Windows},
    {"an audio element in another",
     "GET /live HTTP/1.1\r\nAccept: audio/webm,audio/ogg,audio/wav,audio/*;q=0.9,"
     "application/ogg;q=0.7,video/*;q=0.6,*/*;q=0.5\r\nSec-Fetch-Dest: audio\r\n\r\n",
     Kind::Windows},
    {"mmsh describe on a web file's path",
     "GET /favicon.ico HTTP/1.0\r\nAccept: image/png\r\nUser-Agent: NSPlayer/7.10.0.3059\r\n"
     "Pragma: xClientGUID={0xbabac001}\r\n\r\n",
     Kind::Windows, false, Mmsh::Describe},
    {"POST of a web file's path", "POST /index.html HTTP/1.0\r\n\r\n", Kind::Windows},
    {"status in the streaming server's form", "GET /status-json.xsl HTTP/1.1\r\n\r\n",
     Kind::IcecastStatus},
    {"m3u playlist", "GET /listen.m3u HTTP/1.1\r\n\r\n", Kind::Playlist},
    {"recent plays", "GET /history.json?t=1 HTTP/1.1\r\nAccept: */*\r\n\r\n", Kind::History},
    {"listener chart", "GET /listeners.svg HTTP/1.1\r\nAccept: image/svg+xml\r\n\r\n",
     Kind::ListenerChart},
    {"pls playlist", "GET /listen.pls HTTP/1.1\r\nAccept: */*\r\n\r\n", Kind::Playlist},
    {"HEAD of the stream", "HEAD /stream.mp3 HTTP/1.1\r\nIcy-MetaData: 1\r\n\r\n", Kind::Mp3Stream,
     true},
    {"HEAD of a favicon", "HEAD /favicon.ico HTTP/1.1\r\n\r\n", Kind::NotFound},
    {"HEAD of the plain stream", "HEAD / HTTP/1.1\r\nUser-Agent: curl/7.88.1\r\n\r\n",
     Kind::Windows},
    {"HEAD of an mmsh play",
     "HEAD / HTTP/1.0\r\nUser-Agent: NSPlayer/9.0\r\nPragma: xPlayStrm=1\r\n\r\n", Kind::Windows,
     false, Mmsh::Play},
    {"start of a HEAD", "HEA", Kind::Incomplete, false, Mmsh::Incomplete},
    {"play pragma alone on the status path",
     "GET /status.json HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n", Kind::Windows, false, Mmsh::Play},
};

// Runs the whole table through Classify; each row is independent, so their order carries no
// meaning.
TEST(RadioPortRouteTest, RoutesEachRequest) {
  for (const Case& c : kCases) {
    const RadioPortRoute::Route route = RadioPortRoute::Classify(c.bytes);
    EXPECT_EQ(route.kind, c.want) << c.name;
    EXPECT_EQ(route.icyMetadata, c.icy) << c.name;
    // The expectation comes from the bytes themselves, so rows need no field for it. The space
    // counts: the unfinished "HEA" is not yet a HEAD request and expects false.
    EXPECT_EQ(route.head, c.bytes.startsWith("HEAD ")) << c.name;
    // For other kinds the mmsh kind is left unchecked, so the value in a Reject or Incomplete row
    // does not constrain Classify.
    if (c.want == Kind::Windows) {
      EXPECT_EQ(route.windows, c.windows) << c.name;
    }
  }
}

// What else a route tells: HEAD, which playlist, and the Host a stream URL may be built from.
TEST(RadioPortRouteTest, TellsTheMethodThePlaylistAndAPlainHost) {
  // All rows ask for a playlist, hence no expected kind here.
  const struct {
    const char* name;
    QByteArray bytes;
    bool head;
    RadioPortRoute::PlaylistFormat playlist;
    // The header's value as sent, with port and IPv6 brackets, or empty when it is missing or no
    // plain host. A bad value is dropped whole: "evil.example/x?" gives "", not "evil.example".
    QByteArray host;
  } cases[] = {
      {"GET of the m3u", "GET /listen.m3u HTTP/1.1\r\nHost: radio.example:1620\r\n\r\n", false,
       RadioPortRoute::PlaylistFormat::M3u, "radio.example:1620"},
      {"HEAD of the pls", "HEAD /listen.pls HTTP/1.1\r\nhost: [::1]:1620\r\n\r\n", true,
       RadioPortRoute::PlaylistFormat::Pls, "[::1]:1620"},
      {"no Host", "GET /listen.pls HTTP/1.0\r\n\r\n", false, RadioPortRoute::PlaylistFormat::Pls,
       ""},
      {"a Host that would change the URL's path",
       "GET /listen.m3u HTTP/1.1\r\nHost: evil.example/x?\r\n\r\n", false,
       RadioPortRoute::PlaylistFormat::M3u, ""},
      {"a Host with markup", "GET /listen.m3u HTTP/1.1\r\nHost: <b>h</b>\r\n\r\n", false,
       RadioPortRoute::PlaylistFormat::M3u, ""},
      {"a Host too long to be one",
       QByteArray("GET /listen.m3u HTTP/1.1\r\nHost: ").append(300, 'a').append("\r\n\r\n"), false,
       RadioPortRoute::PlaylistFormat::M3u, ""},
  };
  for (const auto& c : cases) {
    const RadioPortRoute::Route route = RadioPortRoute::Classify(c.bytes);
    EXPECT_EQ(route.kind, Kind::Playlist) << c.name;
    EXPECT_EQ(route.head, c.head) << c.name;
    EXPECT_EQ(route.playlist, c.playlist) << c.name;
    // QByteArray treats null and empty as equal, so a missing Host may be either in the route.
    EXPECT_EQ(route.host, c.host) << c.name;
  }
}

}  // namespace
}  // namespace tw
