/*
 * Accepts the connections of a listener server, keeps them within limits and hands their messages
 * to the subclass. Adopt admits a connection, enters it in all the books (list, send group,
 * per-address count, unproven queue) and wires its signals. Reads come back through OnReceived,
 * and ReceiveWhole cuts them into messages for ReceiveMessage. Release is the single way out of
 * the books, and must run once per connection.
 */
#include "chat/PeerServer.h"

#include <QPointer>
#include <algorithm>

#include "chat/Arcp.h"
#include "chat/TcpPeer.h"
#include "platform/net/AddressKey.h"
#include "platform/net/IoThreadPool.h"

namespace tw {
namespace {

// Connections waiting in the kernel before the main thread accepts them: enough for
// thousands of players reconnecting at once after a restart.
constexpr int kListenBacklog = 4096;

// How long a message cut off by a full read waits for the read that continues it; that read
// is on its way already.
constexpr int kWaitForReadMs = 50;

// Shared by the refusal of a newcomer and the displacement of an unproven connection.
QString TotalReason() {
  return QStringLiteral("превышено общее число соединений");
}

}  // namespace

PeerServer::PeerServer(QObject* parent)
    : QObject(parent), server_(IoThreadPool::Shared()), reads_(TcpPeer::kReceiveLimit) {
  server_.setListenBacklogSize(kListenBacklog);
  connect(&server_, &IoTcpServer::Connected, this,
          [this](IoConnection* c) { Adopt(new TcpPeer(c, this)); });
  connect(&deadlineCheck_, &QTimer::timeout, this, &PeerServer::CloseUnproven);
  waitingCheck_.setSingleShot(true);
  waitingCheck_.setInterval(kWaitForReadMs);
  connect(&waitingCheck_, &QTimer::timeout, this, &PeerServer::ReceiveWaiting);
}

PeerServer::~PeerServer() {
  // Connections are children; nothing of the subclass runs for them any more.
  for (PeerConnection* c : connections_) {
    c->disconnect(this);
  }
}

// An already listening server reports success and keeps its present port.
Result PeerServer::Open(quint16 port) {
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
  // Works on a copy because each close erases from connections_; the QPointers turn null if a
  // connection is destroyed during the walk.
  const std::vector<QPointer<PeerConnection>> open(connections_.begin(), connections_.end());
  for (const QPointer<PeerConnection>& c : open) {
    if (c) {
      CloseConnection(*c);
    }
  }
}

int PeerServer::ConnectionsFrom(const QString& address) const {
  return perAddress_.value(AddressKey::Of(address));
}

// An empty result means admit, and a limit of 0 means none. At the total limit a newcomer is
// refused only when no unproven connection is left to give way.
QString PeerServer::RefusalReason(const QString& address) const {
  // One host at its own limit is refused before it may push anyone else out.
  if (limits_.perAddress > 0 && ConnectionsFrom(address) >= limits_.perAddress &&
      !(limits_.exempt && limits_.exempt(address))) {
    return QStringLiteral("превышено число соединений с одного адреса");
  }
  if (limits_.total > 0 && ConnectionCount() >= limits_.total && unproven_.IsEmpty()) {
    return TotalReason();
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
  // Makes room by dropping the oldest unproven connections: with a limit of 100 and 100 open, one
  // pass leaves 99 and the newcomer is the hundredth. Abort emits nothing, so Release is called
  // here.
  while (limits_.total > 0 && ConnectionCount() >= limits_.total && !unproven_.IsEmpty()) {
    PeerConnection& oldest = *unproven_.Oldest();
    emit Refused(oldest.Address(), TotalReason());
    oldest.Abort();
    Release(oldest);
  }
  connections_.push_back(connection);
  // Peers with an IoConnection join the group that the I/O pool sends to in one call; others are
  // sent to one by one.
  auto* peer = qobject_cast<TcpPeer*>(connection);
  if (IoConnection* io = peer ? peer->Connection() : nullptr) {
    group_.Add(*io);
    grouped_.emplace(connection, io);
  } else {
    ungrouped_.push_back(connection);
  }
  ++perAddress_[AddressKey::Of(address)];
  unproven_.Add(connection);
  if (!deadlineCheck_.isActive()) {
    // Checks four times per deadline, within 10 to 1000 ms: a 2000 ms deadline is checked every
    // 500 ms, a 10000 ms one every 1000 ms. A connection can therefore outstay its deadline by
    // about one interval.
    deadlineCheck_.start(std::clamp(proofDeadlineMs_ / 4, 10, 1000));
  }
  connect(connection, &PeerConnection::Received, this,
          [this, connection](const QByteArray& bytes) { OnReceived(*connection, bytes); });
  connect(connection, &PeerConnection::ClosedByPeer, this, [this, connection] {
    // The signal may arrive after Release has already run; a second run would lower the address
    // count twice.
    if (std::find(connections_.begin(), connections_.end(), connection) != connections_.end()) {
      Release(*connection);
    }
  });
  connect(connection, &PeerConnection::Failed, this,
          [this, connection](int code) { OnFailed(*connection, code); });
  // Runs once the connection is fully entered, so the subclass may already send to it or close it.
  OnOpened(*connection);
  emit Accepted(connection);
}

void PeerServer::CloseUnproven() {
  for (PeerConnection* c : unproven_.OlderThan(proofDeadlineMs_)) {
    CloseConnection(*c);
  }
  // Adopt starts the timer again with the next connection.
  if (unproven_.IsEmpty()) {
    deadlineCheck_.stop();
  }
}

void PeerServer::ReceiveWhole(PeerConnection& c, const QByteArray& read, WholeMessages::Port port,
                              ChatDialect dialect) {
  const QList<QByteArray> messages = reads_.Take(&c, read, port, dialect);
  // Handling one message may close the connection, and the rest are then dropped. The first is
  // handled even if the connection has closed already.
  for (qsizetype i = 0; i < messages.size() && (i == 0 || c.IsOpen()); ++i) {
    ReceiveMessage(c, messages[i]);
  }
  // A running timer is not restarted, so steady traffic cannot put off the flush.
  if (reads_.HasWaiting() && !waitingCheck_.isActive()) {
    waitingCheck_.start();
  }
}

void PeerServer::ReceiveWaiting() {
  for (const auto& [connection, message] : reads_.Flush()) {
    // The flushed list is separate from reads_, so Forget cannot take entries out of it; an
    // earlier message in this loop may have released this connection.
    if (std::find(connections_.begin(), connections_.end(), connection) != connections_.end()) {
      ReceiveMessage(*connection, message);
    }
  }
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
  // An excepted connection outside the group gives null here, and the whole group is sent to.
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

// Does not close the connection; callers do that first. OnClosed runs after the books are cleared,
// so counts and SendToAll no longer include it. Deletion is deferred because callers, among them
// the connection's own signal handlers, may still be using the object.
void PeerServer::Release(PeerConnection& connection) {
  std::erase(connections_, &connection);
  if (auto it = grouped_.find(&connection); it != grouped_.end()) {
    group_.Remove(*it->second);
    grouped_.erase(it);
  } else {
    std::erase(ungrouped_, &connection);
  }
  unproven_.Remove(&connection);
  reads_.Forget(&connection);
  // The entry goes when its count reaches zero, so the table holds only addresses with open
  // connections.
  if (auto it = perAddress_.find(AddressKey::Of(connection.Address()));
      it != perAddress_.end() && --*it <= 0) {
    perAddress_.erase(it);
  }
  OnClosed(connection);
  connection.deleteLater();
}

}  // namespace tw
