#include <gtest/gtest.h>

#include "platform/net/ShoutConnection.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// What cannot be a source connection fails before anything is sent: texts that would add to
// the request's line or headers are refused, a port where nothing listens is unreachable.
TEST(ShoutConnection, RefusesWhatWouldBreakTheRequestAndTellsAnUnreachableServer) {
  const int closedPort = test::FreePort();
  struct Case {
    const char* what;
    QString host;
    QString mount;
    QString user;
    ShoutConnection::Failure failure;
  } cases[] = {
      {"line break in the host", u"127.0.0.1\r\nX-Evil: 1"_s, u"/a.mp3"_s, u"source"_s,
       ShoutConnection::Failure::Refused},
      {"blank in the mount", u"127.0.0.1"_s, u"/a b.mp3 HTTP/1.0"_s, u"source"_s,
       ShoutConnection::Failure::Refused},
      {"colon in the user", u"127.0.0.1"_s, u"/a.mp3"_s, u"so:urce"_s,
       ShoutConnection::Failure::Refused},
      {"empty host", QString(), u"/a.mp3"_s, u"source"_s, ShoutConnection::Failure::Refused},
      {"nothing listens", u"127.0.0.1"_s, u"/a.mp3"_s, u"source"_s,
       ShoutConnection::Failure::Unreachable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShoutTarget target;
    target.host = c.host;
    target.port = closedPort;
    target.mount = c.mount;
    target.user = c.user;
    target.password = u"pass-word"_s;
    ShoutConnection connection;
    auto failure = ShoutConnection::Failure::None;
    const Result r = connection.Open(target, {}, &failure);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(failure, c.failure);
    EXPECT_FALSE(r.error().contains(u"pass-word"_s)) << r.error().toStdString();
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(connection.Send("x").ok());
  }
}

}  // namespace
}  // namespace tw
