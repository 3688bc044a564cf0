/*
 * Accepts connections, keeps them in step across several containers and calls the subclass at each
 * event. Adopt checks the limits, enters a connection into the full list, the per-address count
 * and either the I/O group or the ungrouped list, then wires its signals. A close from either side
 * ends in Release, which undoes those entries before OnClosed. SendToAll relies on the group and
 * the ungrouped list together holding each open connection once.
 */
#include "chat/PeerServer.h"

#include <QPointer>
#include <algorithm>

#include "chat/Arcp.h"
#include "chat/TcpPeer.h"
#include "platform/net/IoThreadPool.h"

namespace tw {
namespace {

// Connections waiting in the kernel before the main thread accepts them: enough for
// thousands of players reconnecting at once after a restart.
constexpr int kListenBacklog = 4096;

}  // namespace

PeerServer::PeerServer(QObject* parent) : QObject(parent), server_(IoThreadPool::Shared()) {
  server_.setListenBacklogSize(kListenBacklog);
  connect(&server_, &IoTcpServer::Connected, this,
          [this](IoConnection* c) { Adopt(new TcpPeer(c, this)); });
}

PeerServer::~PeerServer() {
  // Connections are children; nothing of the subclass runs for them any more.
  for (PeerConnection* c : connections_) {
    c->disconnect(this);
  }
}

Result PeerServer::Open(quint16 port) {
  // An open server keeps its port; the port asked for is ignored.
  if (server_.isListening()) {
    return Result::Ok();
  }
  if (!server_.listen(QHostAddress::Any, port)) {
    return Result::Fail(server_.errorString());
  }
  return Result::Ok();
}

void PeerServer::Close() {
  server_.close();
  // The copy is needed because each CloseConnection removes from connections_; the QPointers turn
  // null if a close handler deletes another connection.
  const std::vector<QPointer<PeerConnection>> open(connections_.begin(), connections_.end());
  for (const QPointer<PeerConnection>& c : open) {
    if (c) {
      CloseConnection(*c);
    }
  }
}

QString PeerServer::RefusalReason(const QString& address) const {
  // A limit of 0 means none. With perAddress 3, the third connection finds 2 open and passes, the
  // fourth finds 3 and is refused. An exempt address still counts against the total.
  if (limits_.total > 0 && ConnectionCount() >= limits_.total) {
    return QStringLiteral("превышено общее число соединений");
  }
  if (limits_.perAddress > 0 && ConnectionsFrom(address) >= limits_.perAddress &&
      !(limits_.exempt && limits_.exempt(address))) {
    return QStringLiteral("превышено число соединений с одного адреса");
  }
  return {};
}

void PeerServer::Adopt(PeerConnection* connection) {
  connection->setParent(this);
  const QString address = connection->Address();
  if (const QString reason = RefusalReason(address); !reason.isEmpty()) {
    connection->Abort();
    connection->deleteLater();
    emit Refused(address, reason);
    return;
  }
  connections_.push_back(connection);
  auto* peer = qobject_cast<TcpPeer*>(connection);
  if (IoConnection* io = peer ? peer->Connection() : nullptr) {
    group_.Add(*io);
    grouped_.emplace(connection, io);
  } else {
    ungrouped_.push_back(connection);
  }
  ++perAddress_[address];
  connect(connection, &PeerConnection::Received, this,
          [this, connection](const QByteArray& bytes) { OnReceived(*connection, bytes); });
  connect(connection, &PeerConnection::ClosedByPeer, this, [this, connection] {
    // Release must run once per connection: a second run would lower the address count again and
    // call OnClosed twice.
    if (std::find(connections_.begin(), connections_.end(), connection) != connections_.end()) {
      Release(*connection);
    }
  });
  connect(connection, &PeerConnection::Failed, this,
          [this, connection](int code) { OnFailed(*connection, code); });
  // All entries and signals are in place first, since the opening may already close the
  // connection. Deletion is deferred, so the pointer is still valid for Accepted.
  OnOpened(*connection);
  emit Accepted(connection);
}

bool PeerServer::SendTo(PeerConnection& connection, const QString& text) {
  return connection.Send(Arcp::Wire(text));
}

void PeerServer::SendToAll(const QString& text, const PeerConnection* except) {
  const QByteArray bytes = Arcp::Wire(text);
  // A send may drop a slow peer later, never now, so the list holds still during the walk.
  for (PeerConnection* c : std::vector<PeerConnection*>(ungrouped_)) {
    if (c != except) {
      c->Send(bytes);
    }
  }
  const auto left = except ? grouped_.find(except) : grouped_.end();
  server_.Pool().SendToGroup(bytes, group_, left != grouped_.end() ? left->second : nullptr);
}

void PeerServer::CloseConnection(PeerConnection& connection) {
  if (std::find(connections_.begin(), connections_.end(), &connection) == connections_.end()) {
    return;
  }
  connection.Close();
  Release(connection);
}

void PeerServer::Release(PeerConnection& connection) {
  std::erase(connections_, &connection);
  if (auto it = grouped_.find(&connection); it != grouped_.end()) {
    group_.Remove(*it->second);
    grouped_.erase(it);
  } else {
    std::erase(ungrouped_, &connection);
  }
  // The address is asked for after the close, so it must still be the text counted in Adopt. An
  // entry that reaches 0 is removed, or the hash would grow with each new address.
  if (auto it = perAddress_.find(connection.Address()); it != perAddress_.end() && --*it <= 0) {
    perAddress_.erase(it);
  }
  OnClosed(connection);
  // Deferred because Release can run inside a signal of this very connection.
  connection.deleteLater();
}

}  // namespace tw
