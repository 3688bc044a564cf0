#pragma once

#include <QByteArray>
#include <QString>

#include "chat/PeerServer.h"

namespace tw {

class ListenerServers;

// The chat port (ServerSocket1): greets and refuses players, runs the ARCP2 handshake and
// identification, keeps the listener list in step with the connections, and dispatches every
// received text in the fixed order of its tests. A connection that has neither identified
// (ARCP2) nor sent a message (ARCP1) by the proof deadline is closed. Main thread only.
class ChatServer : public PeerServer {
  Q_OBJECT
 public:
  explicit ChatServer(ListenerServers& listeners, QObject* parent = nullptr);

  void ReceiveMessage(PeerConnection& connection, const QByteArray& bytes) override;
  // "#00CL" with the nick of every row.
  QString ContactList() const;

  // Characters of a nick kept at identification: what a player can show, and short enough
  // that the contact list of every listener stays one message a connection accepts.
  static constexpr int kMaxNickLength = 64;

 protected:
  void OnOpened(PeerConnection& connection) override;
  void OnReceived(PeerConnection& connection, const QByteArray& bytes) override;
  void OnClosed(PeerConnection& connection) override;
  void OnFailed(PeerConnection& connection, int code) override;

 private:
  void Dispatch(PeerConnection& connection, QString text);
  void Handshake(PeerConnection& connection, const QString& text);
  void Identify(PeerConnection& connection, QString& text);
  // An ARCP2 player proves itself by identifying; otherwise (ARCP1, or identification not
  // read) by its first message.
  bool ExpectsIdentification() const;

  ListenerServers& listeners_;
};

}  // namespace tw
