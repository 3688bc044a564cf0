#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/net/OscarFlapReader.h"

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace tw::test {

// A scripted OSCAR server on loopback: a log-in port and a BOS port, each on an ephemeral
// port. It knows one account, checks the password by each log-in method the way a server
// does (MD5 with and without TLV 0x4C, the roasted XOR frame), hands out a cookie, runs the
// BOS handshake up to "client ready", records what the client sends, and pushes messages,
// sign-off frames and raw bytes on request. With a TLS configuration (certificate and key)
// both ports speak TLS. Main thread only.
class OscarPeer : public QObject {
  Q_OBJECT
 public:
  struct SentMessage {
    QString recipient;
    quint16 charset = 0;
    QByteArray text;  // the bytes of the text fragment after charset and subset
  };

  OscarPeer(QString uin, QString password, const QSslConfiguration* tls = nullptr,
            QObject* parent = nullptr);
  ~OscarPeer() override;

  quint16 AuthPort() const;
  quint16 BosPort() const;

  // Switches of the script.
  bool refuseMd5 = false;  // 17,06 gets an error SNAC, as a server without BUCP
  bool refuseXor = false;  // the XOR frame gets an empty sign-off frame

  // What happened, in order: "md5 strong", "md5 plain", "xor", "refused", "bos", "ready",
  // "keepalive", "status", "bad cookie".
  QStringList events;
  std::vector<SentMessage> sent;
  int authConnections = 0;
  int bosConnections = 0;
  bool Online() const { return online_; }

  // Pushes a channel-1 message (charset 0 or 3: bytes as given; 2: UCS-2BE bytes).
  void PushMessage(const QString& sender, quint16 charset, const QByteArray& text);
  // Pushes a channel-4 ICQ message of type 1; inner is the sender number its client wrote.
  void PushIcqMessage(const QString& sender, quint32 inner, const QByteArray& text);
  // A SNAC on the BOS connection, as the server numbers its frames.
  void PushSnac(quint16 family, quint16 subtype, const QByteArray& data);
  // Raw bytes on the BOS connection.
  void PushRaw(const QByteArray& bytes);
  // A sign-off frame (with TLV 9 when code > 0), then the close.
  void SignOff(quint16 code);
  // Closes the BOS connection without a word.
  void DropBos();

 private:
  void AcceptAuth();
  void AcceptBos();
  void AuthFrame(QTcpSocket* socket, const OscarFlap& frame);
  void BosFrame(const OscarFlap& frame);
  void Reply(QTcpSocket* socket, quint8 channel, const QByteArray& payload, quint16& sequence);
  QByteArray LoginAnswer(bool accepted) const;

  QString uin_;
  QString password_;
  QByteArray key_ = "3141592653";
  QByteArray cookie_;
  QTcpServer* auth_;
  QTcpServer* bos_;
  QPointer<QTcpSocket> bosSocket_;
  OscarFlapReader bosReader_;
  quint16 authSequence_ = 100;
  quint16 bosSequence_ = 200;
  bool online_ = false;
};

}  // namespace tw::test
