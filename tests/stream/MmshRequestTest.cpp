/*
 * Checks how the first bytes of a connection are sorted into describe, play, plain stream, wait
 * for more, or refuse. A table pairs raw request bytes with the wanted kind, and one test runs
 * each row through the classifier on its own. Rows share no state, so they can be added or
 * reordered freely.
 */
#include <gtest/gtest.h>

#include <QString>

#include "stream/MmshRequest.h"

namespace tw {
namespace {

using Kind = MmshRequest::Kind;

struct Case {
  const char* name;
  // Binary rows give their length explicitly: built from the literal alone, the probe would end at
  // its first zero byte and be one byte long.
  QByteArray bytes;
  Kind want;
};

// Requests as the players send them (captured on the wire), and what must never be served.
const Case kCases[] = {
    {"MMS-over-TCP probe", QByteArray("\x01\x00\x00\x00\xCE\xFA\x0B\xB0", 8), Kind::Reject},
    {"first probe byte alone", QByteArray("\x01", 1), Kind::Reject},
    {"RTSP rollover", "OPTIONS rtsp://h:1620/ RTSP/1.0\r\n\r\n", Kind::Reject},
    {"lower-case method", "get / HTTP/1.0\r\n\r\n", Kind::Reject},
    {"start of a GET", "GE", Kind::Incomplete},
    {"head not ended", "GET / HTTP/1.0\r\nUser-Agent: NSPlayer/7.10.0.3059\r\n", Kind::Incomplete},
    {"FFmpeg describe",
     "GET / HTTP/1.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\nAccept: */*\r\n"
     "User-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:1620\r\n"
     "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,"
     "max-duration=0\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
     "Connection: Close\r\n\r\n",
     Kind::Describe},
    {"FFmpeg play, Connection glued onto the last pragma",
     "GET / HTTP/1.1\r\nRange: bytes=0-\r\nConnection: close\r\nIcy-MetaData: 1\r\n"
     "Accept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1:1620\r\n"
     "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
     "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
     "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n"
     "Pragma: no-cache,rate=1.000000,stream-time=0Connection: Close\r\n\r\n",
     Kind::Play},
    {"VLC play",
     "GET / HTTP/1.0\r\nHost: 127.0.0.1:1620\r\nAccept: */*\r\n"
     "User-Agent: NSPlayer/7.10.0.3059\r\nPragma: no-cache,rate=1.000000,request-context=2\r\n"
     "Pragma: xPlayStrm=1\r\nPragma: xClientGUID={0xbabac001-0x1234-0x5678-0x9abc}\r\n"
     "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n"
     "Connection: Close\r\n\r\n",
     Kind::Play},
    {"client GUID without the NSPlayer agent", "GET / HTTP/1.0\r\nPragma: xClientGUID={x}\r\n\r\n",
     Kind::Describe},
    {"another value than xPlayStrm=1",
     "GET / HTTP/1.0\r\nUser-Agent: NSPlayer/9.0\r\nPragma: xPlayStrm=10\r\n\r\n", Kind::Describe},
    {"browser", "GET /live HTTP/1.1\r\nHost: h\r\nUser-Agent: Mozilla/5.0\r\n\r\n", Kind::PlainAsf},
    {"bare LF line ends", "GET / HTTP/1.0\nUser-Agent: nsplayer/4.1\n\n", Kind::Describe},
    {"HEAD of a describe", "HEAD / HTTP/1.0\r\nUser-Agent: NSPlayer/9.0\r\n\r\n", Kind::Describe},
    {"HEAD of the bare stream", "HEAD / HTTP/1.1\r\nUser-Agent: curl/7.88.1\r\n\r\n",
     Kind::PlainAsf},
    {"start of a HEAD", "HEA", Kind::Incomplete},
    {"HEAD without its space", "HEADER / HTTP/1.0\r\n\r\n", Kind::Reject},
    {"POST play", "POST / HTTP/1.0\r\nUser-Agent: NSPlayer/9.0\r\nPragma: xPlayStrm=1\r\n\r\n",
     Kind::Play},
    {"head longer than the bound",
     QByteArray("GET / HTTP/1.0\r\nX: ") + QByteArray(MmshRequest::kMaxHeadBytes, 'a'),
     Kind::Reject},
};

TEST(MmshRequestTest, ClassifiesWhatPlayersSend) {
  for (const Case& c : kCases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the name tells
    // which one failed.
    EXPECT_EQ(MmshRequest::Classify(c.bytes), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tw
