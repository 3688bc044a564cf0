#pragma once

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

#include "chat/ListenerHandlers.h"
#include "chat/ListenerServers.h"
#include "chat/PeerConnection.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw::test {

// A scripted player (or service client) on a real loopback connection, from a chosen local
// address of 127/8 so that several "machines" can be told apart.
class Player {
 public:
  Player(quint16 port, const QString& from = QStringLiteral("127.0.0.1")) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
  }

  void Send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
  }
  // Waits until the next bytes received are these, and takes them. False on a time-out or
  // when other bytes came first.
  bool Got(const QByteArray& expected) {
    WaitUntil([&] { return received.size() >= expected.size(); }, 5000);
    const bool same = received.left(expected.size()) == expected;
    if (!same) {
      ADD_FAILURE() << "expected \"" << expected.toStdString() << "\", have \""
                    << received.toStdString() << "\"";
    }
    received.remove(0, expected.size());
    return same;
  }
  bool WaitClosed() {
    return WaitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
  }

  QTcpSocket socket;
  QByteArray received;
};

// Runs the event loop a little while, for the checks that nothing more arrives.
inline void Settle() {
  WaitUntil([] { return false; }, 60);
}

// A connection without a socket: records the bytes sent to it.
class FakePeer : public PeerConnection {
 public:
  explicit FakePeer(QString address = QStringLiteral("10.0.0.1")) : address_(std::move(address)) {}
  QString Address() const override { return address_; }
  bool IsOpen() const override { return open; }
  bool Send(const QByteArray& bytes) override {
    if (!open) {
      return true;
    }
    if (failSends) {
      return false;
    }
    sent.append(bytes);
    return true;
  }
  void Close() override { open = false; }
  void Fail(int code) { emit Failed(code); }
  void PeerCloses() {
    open = false;
    emit ClosedByPeer();
  }

  QList<QByteArray> sent;
  bool open = true;
  bool failSends = false;

 private:
  QString address_;
};

// Records which handler ran and the text it was handed.
class RecordingHandlers : public ListenerHandlers {
 public:
  bool ChatMessage(PeerConnection&, QString& t) override { return Chat(u"ChatMessage", t); }
  void PrivateMessage(PeerConnection&, QString& t) override { Log(u"PrivateMessage", t); }
  bool ChatMessageArcp1(PeerConnection&, QString& t) override {
    return Chat(u"ChatMessageArcp1", t);
  }
  void PollVoteArcp1(PeerConnection&, QString& t) override { Log(u"PollVoteArcp1", t); }
  void ClientConfig(PeerConnection&, QString& t) override { Log(u"ClientConfig", t); }
  void Crash(PeerConnection&, QString& t) override { Log(u"Crash", t); }
  void NextAdmin(PeerConnection&, QString& t) override { Log(u"NextAdmin", t); }
  void BackAdmin(PeerConnection&, QString& t) override { Log(u"BackAdmin", t); }
  void PlayRow(PeerConnection&, QString& t) override { Log(u"PlayRow", t); }
  void TrackVote(PeerConnection&, QString& t) override { Log(u"TrackVote", t); }
  void OperatorMessage(PeerConnection&, QString& t) override { Log(u"OperatorMessage", t); }
  void NextTrackRequest(PeerConnection&, QString& t) override { Log(u"NextTrackRequest", t); }
  void QualityRequest(PeerConnection&, QString& t) override { Log(u"QualityRequest", t); }
  void CountVote(PeerConnection& c, const QString& option) override {
    QString text = c.Address() + u' ' + option;
    Log(u"CountVote", text);
  }

  // A chat handler that takes the text up to "~" off T; with refuse set it refuses the message
  // as empty (so the dispatch ends).
  bool Chat(QStringView name, QString& t) {
    Log(name, t);
    const qsizetype cut = t.indexOf(u'~');
    if (cut >= 0) {
      t.remove(0, cut + 1);
    }
    return refuse;
  }
  void Log(QStringView name, const QString& t) { calls << name.toString() + u':' + t; }

  QStringList calls;
  bool refuse = false;
};

// A station in a temporary folder with both servers open on free ports.
class ListenerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StationOptions options;
    options.folder = dir.path();
    options.keyFolder = dir.path() + QStringLiteral("/keys");
    options.chatPort = 0;
    options.servicePort = 0;
    station = std::make_unique<Station>(options, prompt);
    station->Start();
    ASSERT_TRUE(station->Listeners().OpenListenerServers());
    QObject::connect(&L().Chat(), &PeerServer::Accepted, [this] { ++chatAccepted; });
    QObject::connect(&L().Service(), &PeerServer::Accepted, [this] { ++serviceAccepted; });
  }
  void TearDown() override { station.reset(); }

  ListenerServers& L() { return station->Listeners(); }
  quint16 ChatPort() { return L().Chat().BoundPort(); }
  quint16 ServicePort() { return L().Service().BoundPort(); }

  // Connects a chat player and waits until the station has taken it in.
  std::unique_ptr<Player> ChatPlayer(const QString& from = QStringLiteral("127.0.0.1")) {
    const int before = chatAccepted;
    auto p = std::make_unique<Player>(ChatPort(), from);
    EXPECT_TRUE(WaitUntil([&] { return chatAccepted > before; }));
    return p;
  }
  std::unique_ptr<Player> ServiceClient(const QString& from = QStringLiteral("127.0.0.1")) {
    const int before = serviceAccepted;
    auto p = std::make_unique<Player>(ServicePort(), from);
    EXPECT_TRUE(WaitUntil([&] { return serviceAccepted > before; }));
    return p;
  }
  // An ARCP2 player that has been greeted and has identified.
  std::unique_ptr<Player> Identified(const QByteArray& nick,
                                     const QString& from = QStringLiteral("127.0.0.1")) {
    auto p = ChatPlayer(from);
    EXPECT_TRUE(p->Got("#STP1"));
    const int rows = L().List().Count();
    p->Send("#USR0.6.4|" + nick + "|FF0000|");
    EXPECT_TRUE(WaitUntil([&] { return L().List().Count() > rows; }));
    return p;
  }
  // The report's lines without their time prefix.
  QStringList ReportLines() {
    QStringList lines;
    for (const QString& line : station->Report().Lines()) {
      lines << line.mid(line.indexOf(u"] ") + 2);
    }
    return lines;
  }

  QTemporaryDir dir;
  RecordingPrompt prompt;
  std::unique_ptr<Station> station;
  int chatAccepted = 0;
  int serviceAccepted = 0;
};

}  // namespace tw::test
