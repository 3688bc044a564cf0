#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

#include "chat/PeerServer.h"

namespace tw {

class ListenerServers;

// The chat port (ServerSocket1): greets and refuses players, runs the ARCP2 handshake and
// identification, keeps the listener list in step with the connections, and dispatches every
// received text in the fixed order of its tests. Main thread only.
class ChatServer : public PeerServer {
  Q_OBJECT
 public:
  explicit ChatServer(ListenerServers& listeners, QObject* parent = nullptr);

  // Dispatches the bytes of one read from a connection as one text.
  void ReceiveMessage(PeerConnection& connection, const QByteArray& bytes);
  // "#00CL" with the nick of every row.
  QString ContactList() const;

  // How long an ARCP2 player may stay connected without identifying: a silent connection
  // holds a descriptor that tracks and listeners need.
  static constexpr int kIdentifyDeadlineMs = 30 * 1000;
  // Characters of a nick kept at identification: what a player can show, and short enough
  // that the contact list of every listener stays one message a connection accepts.
  static constexpr int kMaxNickLength = 64;
  void SetIdentifyDeadline(int ms) { identifyDeadlineMs_ = ms; }

 protected:
  void OnOpened(PeerConnection& connection) override;
  void OnReceived(PeerConnection& connection, const QByteArray& bytes) override;
  void OnClosed(PeerConnection& connection) override;
  void OnFailed(PeerConnection& connection, int code) override;

 private:
  void Dispatch(PeerConnection& connection, QString text);
  void Handshake(PeerConnection& connection, const QString& text);
  void Identify(PeerConnection& connection, QString& text);
  bool ExpectsIdentification() const;
  // Closes every connection past the identification deadline.
  void CloseUnidentified();

  ListenerServers& listeners_;
  QHash<PeerConnection*, qint64> unidentified_;  // the time each was accepted, on clock_
  QElapsedTimer clock_;
  QTimer deadlineCheck_;
  int identifyDeadlineMs_ = kIdentifyDeadlineMs;
};

}  // namespace tw
