/*
 * Checks how a service name or alias is turned into its TCP port by reading a table in the layout
 * of /etc/services, here a temporary file written by the test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "chat/ServiceTable.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

TEST(ServiceTable, FindsTheTcpPortOfANameOrAlias) {
  QTemporaryDir dir;
  const QString table = dir.path() + u"/services"_s;
  test::WriteBytes(table,
                   "# a comment line\n"
                   "radiochat\t1621/tcp\t\tarcp chat   # the chat port\n"
                   "radiochat\t1621/udp\n"
                   "onlyudp\t\t999/udp\n"
                   "broken\t\tnotaport/tcp\n"
                   "svc 1622/tcp\n");
  struct Case {
    QString name;
    std::optional<quint16> port;
  };
  // Only tcp entries with a numeric port count, so onlyudp and broken give nothing. Names match by
  // case, and words inside comments are not names.
  const Case cases[] = {
      {u"radiochat"_s, 1621},
      {u"arcp"_s, 1621},
      {u"chat"_s, 1621},
      {u"svc"_s, 1622},
      {u"onlyudp"_s, std::nullopt},
      {u"broken"_s, std::nullopt},
      {u"comment"_s, std::nullopt},
      {u"RadioChat"_s, std::nullopt},
      {u""_s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServiceTable::TcpPort(c.name, table), c.port) << c.name.toStdString();
  }
  EXPECT_EQ(ServiceTable::TcpPort(u"svc"_s, dir.path() + u"/missing"_s), std::nullopt);
}

}  // namespace
}  // namespace tw
