#include <gtest/gtest.h>

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/net/OscarClient.h"
#include "platform/net/OscarFlapReader.h"
#include "platform/net/OscarWriter.h"
#include "platform/text/Cp1251.h"
#include "support/OscarPeer.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Method = OscarServer::Method;

// A client wired to a scripted peer, its events recorded in order.
class OscarClientTest : public ::testing::Test {
 protected:
  // The peer's account matches the number and password LogIn uses, so a test wanting a refusal has
  // to call Login itself with something else.
  OscarClientTest() : peer_(u"100001"_s, u"secret1"_s) {
    QObject::connect(&client_, &OscarClient::LoggedIn, [this] { events_ << u"in"_s; });
    QObject::connect(&client_, &OscarClient::LoggedOff, [this] { events_ << u"off"_s; });
    QObject::connect(&client_, &OscarClient::ConnectionFailed,
                     [this] { events_ << u"connection failed"_s; });
    QObject::connect(&client_, &OscarClient::Failed,
                     [this](const QString& m) { events_ << u"error "_s + m; });
    // The signal carries the text first and the sender second; the record turns them round, so
    // "start" from 200002 is kept as "200002: start".
    QObject::connect(&client_, &OscarClient::MessageReceived,
                     [this](const QString& text, const QString& sender) {
                       messages_ << sender + u": "_s + text;
                     });
  }

  // Port 0 stands for the peer's own auth port. Another value points the client elsewhere, as the
  // unreachable and silent server cases do.
  void Use(QList<Method> methods, quint16 port = 0) {
    OscarServer server;
    server.host = u"127.0.0.1"_s;
    server.port = port != 0 ? port : peer_.AuthPort();
    server.methods = std::move(methods);
    client_.SetServer(server);
  }

  // Waits for both ends, because the peer going online and the client's signal need not come at
  // the same moment. An "in" left from an earlier round would satisfy the wait too early, so loops
  // clear events_ first.
  bool LogIn(QList<Method> methods = {Method::Md5}) {
    Use(std::move(methods));
    client_.Login(u"100001"_s, u"secret1"_s);
    return test::WaitUntil([&] { return peer_.Online() && events_.contains(u"in"_s); });
  }

  // Matches by prefix, so "error" finds an error whatever its text. Events already recorded count
  // as well, which is another reason to clear the list between rounds.
  bool WaitEvent(const QString& prefix) {
    return test::WaitUntil([&] {
      return std::any_of(events_.begin(), events_.end(),
                         [&](const QString& e) { return e.startsWith(prefix); });
    });
  }

  test::OscarPeer peer_;
  OscarClient client_;
  QStringList events_;
  QStringList messages_;
};

TEST_F(OscarClientTest, EachLogInMethodReachesTheOnlineSession) {
  const struct {
    QList<Method> methods;
    bool refuseMd5;
    QStringList peerSaw;
  } cases[] = {
      {{Method::Md5}, false, {u"md5 strong"_s}},
      {{Method::Md5Plain}, false, {u"md5 plain"_s}},
      {{Method::Xor}, false, {u"xor"_s}},
      // A server without the MD5 exchange: the XOR log-in follows on a fresh connection.
      {{Method::Md5, Method::Xor}, true, {u"refused"_s, u"xor"_s}},
  };
  // Each case gets a fresh peer and client, so the peer's event list holds the steps of one log-in
  // and can be compared whole.
  for (const auto& c : cases) {
    test::OscarPeer peer(u"100001"_s, u"secret1"_s);
    peer.refuseMd5 = c.refuseMd5;
    OscarClient client;
    int in = 0;
    QObject::connect(&client, &OscarClient::LoggedIn, [&] { ++in; });
    OscarServer server;
    server.host = u"127.0.0.1"_s;
    server.port = peer.AuthPort();
    server.methods = c.methods;
    client.SetServer(server);
    client.Login(u"100001"_s, u"secret1"_s);
    ASSERT_TRUE(test::WaitUntil([&] { return in == 1 && peer.Online(); }))
        << peer.events.join(u',').toStdString();
    // The steps after authentication are the same for every method. The last case thus expects
    // refused, xor, bos, status, ready.
    QStringList expected = c.peerSaw;
    expected << u"bos"_s << u"status"_s << u"ready"_s;
    EXPECT_EQ(peer.events, expected);
    EXPECT_TRUE(client.Online());
  }
}

TEST_F(OscarClientTest, ARefusedPasswordIsAnErrorAndNoOtherMethodIsTried) {
  for (const QList<Method>& methods :
       {QList<Method>{Method::Md5, Method::Xor}, QList<Method>{Method::Xor}}) {
    // Both rounds share the fixture's peer and client, so what the first one recorded and counted
    // is wiped before the second.
    events_.clear();
    peer_.events.clear();
    peer_.authConnections = 0;
    Use(methods);
    client_.Login(u"100001"_s, u"wrong"_s);
    ASSERT_TRUE(WaitEvent(u"error"_s));
    EXPECT_EQ(events_, QStringList{u"error неверный UIN или пароль (код 5)"_s});
    // With Md5 and Xor both on offer, falling back after the refusal would make this 2. A wrong
    // password differs here from a server that lacks the MD5 exchange.
    EXPECT_EQ(peer_.authConnections, 1);
    EXPECT_EQ(peer_.bosConnections, 0);
    EXPECT_FALSE(client_.Online());
  }
}

TEST_F(OscarClientTest, ReceivesPlainAndIcqMessagesInTheirCharsets) {
  ASSERT_TRUE(LogIn());
  const QString russian = u"старт"_s;
  QByteArray ucs2;
  // Builds big-endian UCS-2, high byte first: the first letter, U+0441, becomes 04 41.
  for (const QChar c : russian) {
    ucs2.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  // The second argument is the charset. Zero is tried with plain ASCII and with CP1251 bytes, so
  // the client has to read high bytes under charset 0 as CP1251, just as it does under 3.
  peer_.PushMessage(u"200002"_s, 0, "start");
  peer_.PushMessage(u"200002"_s, 0, Cp1251::Encode(russian));
  peer_.PushMessage(u"200002"_s, 3, Cp1251::Encode(russian));
  peer_.PushMessage(u"200002"_s, 2, ucs2);
  // The number inside an ICQ message is its sender's own claim; the server's is used.
  peer_.PushIcqMessage(u"200003"_s, 200002, Cp1251::Encode(russian));
  ASSERT_TRUE(test::WaitUntil([&] { return messages_.size() == 5; }));
  EXPECT_EQ(messages_, (QStringList{u"200002: start"_s, u"200002: старт"_s, u"200002: старт"_s,
                                    u"200002: старт"_s, u"200003: старт"_s}));
}

TEST_F(OscarClientTest, SendsAsciiAsCharsetZeroAndOtherTextAsUcs2) {
  ASSERT_TRUE(LogIn());
  EXPECT_TRUE(client_.SendMessage(u"200002"_s, u"help"_s));
  // One Cyrillic letter is enough to send the whole text as UCS-2, its ASCII colon, space and
  // question mark included.
  EXPECT_TRUE(client_.SendMessage(u"200002"_s, u"Вызов: ?"_s));
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.sent.size() == 2; }));
  EXPECT_EQ(peer_.sent[0].recipient, u"200002"_s);
  EXPECT_EQ(peer_.sent[0].charset, 0);
  EXPECT_EQ(peer_.sent[0].text, QByteArray("help"));
  // Eight characters at two bytes each make 16. The length is passed explicitly because the
  // literal contains zero bytes, where a plain C string would end.
  EXPECT_EQ(peer_.sent[1].charset, 2);
  EXPECT_EQ(peer_.sent[1].text,
            QByteArray("\x04\x12\x04\x4B\x04\x37\x04\x3E\x04\x32\x00:\x00 \x00?", 16));
}

TEST_F(OscarClientTest, SessionEndsAreReportedOnceAndNeverRetried) {
  const struct {
    const char* name;
    std::function<void(test::OscarPeer&)> end;
    QString error;
  } cases[] = {
      {"kicked", [](test::OscarPeer& p) { p.SignOff(1); },
       u"error сервер завершил сеанс: вход с этим UIN из другого места"_s},
      {"signed off", [](test::OscarPeer& p) { p.SignOff(0); }, u"error сервер завершил сеанс"_s},
      {"dropped", [](test::OscarPeer& p) { p.DropBos(); },
       u"error соединение с сервером разорвано"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same client logs in again in each round, so this also shows that an ended session leaves
    // it usable. LogIn needs the old "in" gone.
    events_.clear();
    peer_.authConnections = 0;
    ASSERT_TRUE(LogIn());
    c.end(peer_);
    ASSERT_TRUE(WaitEvent(u"off"_s));
    test::WaitUntil([] { return false; }, 300);  // room for a retry that must not come
    // Comparing the whole list proves that the error comes before "off" and that neither is
    // repeated.
    EXPECT_EQ(events_, (QStringList{u"in"_s, c.error, u"off"_s}));
    // The one connection is LogIn's own; a reconnect attempt during the pause would raise the
    // count to 2.
    EXPECT_EQ(peer_.authConnections, 1);
    EXPECT_FALSE(client_.Online());
  }
}

TEST_F(OscarClientTest, LyingLengthsEndTheSessionWithAnError) {
  // Puts a well-formed ten-byte SNAC header (2+2+2+4) before the data, so that a case using it
  // fails on its body and not on the header.
  const auto snac = [](quint16 family, quint16 subtype, const QByteArray& data) {
    return OscarWriter().U16(family).U16(subtype).U16(0).U32(0).Bytes(data).Data();
  };
  // Each entry breaks one rule. The two raw frames announce an empty payload, so the header alone
  // must be rejected. The others claim more than follows: 500 bytes of extra block with none
  // present, a 200-byte sender with one byte, a 4000-byte TLV with two, a 900-byte fragment with
  // just four more bytes, 60000 user info entries with none.
  const struct {
    const char* name;
    QByteArray bytes;
    QString error;
  } cases[] = {
      {"bad marker", QByteArray("#\x02\x00\x01\x00\x00", 6), u"неверный маркер кадра FLAP"_s},
      {"unknown channel", QByteArray("*\x09\x00\x01\x00\x00", 6), u"неизвестный канал FLAP 9"_s},
      {"snac shorter than its header", OscarFlapReader::Build(2, 1, "\x00\x04\x00"),
       u"искажённый SNAC"_s},
      {"extra block past the snac",
       OscarFlapReader::Build(2, 1, OscarWriter().U16(4).U16(7).U16(0x8000).U32(0).U16(500).Data()),
       u"искажённый SNAC"_s},
      {"sender longer than the message",
       OscarFlapReader::Build(
           2, 1, snac(4, 7, OscarWriter().Bytes("12345678").U16(1).U8(200).Bytes("1").Data())),
       u"искажённое входящее сообщение"_s},
      {"tlv past the message",
       OscarFlapReader::Build(2, 1,
                              snac(4, 7,
                                   OscarWriter()
                                       .Bytes("12345678")
                                       .U16(1)
                                       .U8(1)
                                       .Bytes("1")
                                       .U16(0)
                                       .U16(0)
                                       .U16(2)
                                       .U16(4000)
                                       .Bytes("ab")
                                       .Data())),
       u"искажённое входящее сообщение"_s},
      {"text fragment past its block",
       OscarFlapReader::Build(2, 1,
                              snac(4, 7,
                                   OscarWriter()
                                       .Bytes("12345678")
                                       .U16(1)
                                       .U8(1)
                                       .Bytes("1")
                                       .U16(0)
                                       .U16(0)
                                       .Tlv(2, OscarWriter().U8(1).U8(1).U16(900).U32(0).Data())
                                       .Data())),
       u"искажённое входящее сообщение"_s},
      {"user info count beyond the tlvs",
       OscarFlapReader::Build(
           2, 1,
           snac(4, 7,
                OscarWriter().Bytes("12345678").U16(1).U8(1).Bytes("1").U16(0).U16(60000).Data())),
       u"искажённое входящее сообщение"_s},
      {"sign-off tlv past the frame",
       OscarFlapReader::Build(4, 1, OscarWriter().U16(9).U16(100).Data()),
       u"искажённый кадр завершения сеанса"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ASSERT_TRUE(LogIn());
    peer_.PushRaw(c.bytes);
    ASSERT_TRUE(WaitEvent(u"off"_s));
    EXPECT_EQ(events_, (QStringList{u"in"_s, u"error "_s + c.error, u"off"_s}));
    // messages_ is not cleared between rounds, so a broken message delivered in any of them would
    // show here.
    EXPECT_TRUE(messages_.isEmpty());
  }
}

TEST_F(OscarClientTest, KeepAliveFollowsIdleTimeOnly) {
  client_.SetKeepAliveInterval(100);
  ASSERT_TRUE(LogIn());
  // Waiting for two shows that the keep-alive repeats and is not a single shot after the log-in.
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.events.count(u"keepalive"_s) >= 2; }));
  // Nothing sent while messages keep the connection busy is not counted here; the session is
  // intact after the keep-alives.
  EXPECT_TRUE(client_.Online());
  // Online() is just the client's own view; a message arriving at the peer proves the connection
  // still carries data.
  EXPECT_TRUE(client_.SendMessage(u"200002"_s, u"x"_s));
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.sent.size() == 1; }));
}

TEST_F(OscarClientTest, UnreachableOrSilentServers) {
  // Nobody listens: the connection fails.
  QTcpServer closed;
  // Port 0 lets the system pick a free port. Closing the server then leaves a number on which
  // nobody listens.
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  closed.close();
  Use({Method::Md5}, port);
  client_.Login(u"100001"_s, u"secret1"_s);
  ASSERT_TRUE(WaitEvent(u"connection failed"_s));
  EXPECT_EQ(events_, QStringList{u"connection failed"_s});

  // A server that accepts and says nothing: each step has its deadline.
  events_.clear();
  QTcpServer silent;
  silent.listen(QHostAddress::LocalHost, 0);
  // Shortens the deadline so that the test need not sit through the default one.
  client_.SetStepTimeout(200);
  Use({Method::Md5}, silent.serverPort());
  client_.Login(u"100001"_s, u"secret1"_s);
  ASSERT_TRUE(WaitEvent(u"error"_s));
  // The TCP connection did succeed, so the silence is reported as an error and not as "connection
  // failed".
  EXPECT_EQ(events_, QStringList{u"error сервер входа не ответил"_s});

  // Logging off what never logged in still says so.
  events_.clear();
  client_.Logoff();
  // Checked without waiting, so LoggedOff has to be emitted before Logoff returns.
  EXPECT_EQ(events_, QStringList{u"off"_s});
}

// A certificate for 127.0.0.1 made at test time, and the server's TLS configuration with it.
QSslConfiguration LoopbackTls(const QString& dir) {
  QProcess openssl;
  openssl.start(u"openssl"_s,
                {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                 u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                 u"-keyout"_s, dir + u"/key.pem"_s, u"-out"_s, dir + u"/cert.pem"_s});
  openssl.waitForFinished(60000);
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(test::ReadBytes(dir + u"/cert.pem"_s)));
  config.setPrivateKey(QSslKey(test::ReadBytes(dir + u"/key.pem"_s), QSsl::Rsa));
  return config;
}

TEST(OscarClientTls, LogsInOverTlsAndRefusesAnUntrustedServer) {
  QTemporaryDir dir;
  const QSslConfiguration tls = LoopbackTls(dir.path());
  ASSERT_FALSE(tls.localCertificate().isNull());
  test::OscarPeer peer(u"100001"_s, u"secret1"_s, &tls);
  OscarServer server;
  server.host = u"127.0.0.1"_s;
  server.port = peer.AuthPort();
  server.tls = true;
  QStringList events;
  OscarClient client;
  client.SetServer(server);
  QObject::connect(&client, &OscarClient::LoggedIn, [&] { events << u"in"_s; });
  QObject::connect(&client, &OscarClient::ConnectionFailed,
                   [&] { events << u"connection failed"_s; });
  QObject::connect(&client, &OscarClient::Failed, [&](const QString& m) { events << m; });

  // Nobody vouches for the certificate yet.
  client.Login(u"100001"_s, u"secret1"_s);
  // A failed handshake gives two events, the connection failure and then its reason, so the wait
  // is for both.
  ASSERT_TRUE(test::WaitUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events[0], u"connection failed"_s);
  EXPECT_TRUE(events[1].startsWith(u"TLS: "_s)) << events[1].toStdString();
  EXPECT_EQ(peer.bosConnections, 0);

  // Trusted (as a system authority would be): the log-in and the session both run over TLS.
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = before;
  trusting.addCaCertificate(tls.localCertificate());
  // The default configuration belongs to the whole process, so it is changed just for this log-in,
  // and before Login, so that the client's new connections can pick it up.
  QSslConfiguration::setDefaultConfiguration(trusting);
  events.clear();
  client.Login(u"100001"_s, u"secret1"_s);
  // The outcome is kept in a variable because a failing ASSERT here would leave the test before
  // the old default is restored.
  const bool online = test::WaitUntil([&] { return peer.Online() && events.contains(u"in"_s); });
  QSslConfiguration::setDefaultConfiguration(before);
  ASSERT_TRUE(online) << events.join(u',').toStdString();
  EXPECT_EQ(peer.events, (QStringList{u"md5 strong"_s, u"bos"_s, u"status"_s, u"ready"_s}));
}

}  // namespace
}  // namespace tw
