#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "platform/net/OscarFlapReader.h"
#include "platform/net/OscarServer.h"

class QTcpSocket;

namespace tw {

struct OscarSnac;

// An OSCAR (ICQ) client of the few things the remote control needs: log in with a number and
// password (log-in server, then the BOS server it names with its cookie), go online, receive
// plain messages, send one, keep the session alive, log off. Main thread only; nothing blocks.
//
// Events: LoggedIn once the session is online; LoggedOff at every Logoff() and when an online
// session ends; Failed with the error's text (never the password) for a refusal or a broken
// exchange; ConnectionFailed when a server cannot be reached (followed by Failed with the
// reason when its TLS certificate is refused). An exchange that goes wrong ends the
// connection; nothing is retried. With TLS set, both the log-in and the BOS connection use it,
// verified against the system's certificate authorities.
class OscarClient : public QObject {
  Q_OBJECT
 public:
  // How long each step of the log-in may wait for the server.
  static constexpr int kStepTimeoutMs = 30000;
  // An empty keep-alive frame after this long without sending anything.
  static constexpr int kKeepAliveMs = 60000;

  explicit OscarClient(QObject* parent = nullptr);
  ~OscarClient() override;

  void SetServer(const OscarServer& server) { server_ = server; }
  void SetStepTimeout(int ms) { stepTimeoutMs_ = ms; }
  void SetKeepAliveInterval(int ms) { keepAlive_.setInterval(ms); }

  // Starts a log-in (ending any session first, silently). The password stays in memory only
  // until the log-in server has answered.
  void Login(const QString& uin, const QString& password);
  // Ends the session or log-in under way; always emits LoggedOff.
  void Logoff();
  // Sends a channel-1 message; false when not online.
  bool SendMessage(const QString& uin, const QString& text);
  bool Online() const { return stage_ == Stage::Online; }

 signals:
  void LoggedIn();
  void LoggedOff();
  void Failed(const QString& message);
  void ConnectionFailed();
  void MessageReceived(const QString& text, const QString& sender);

 private:
  enum class Stage {
    Idle,
    AuthConnecting,
    AuthHello,  // waiting for the server's version frame
    AuthKey,    // 17,06 sent, waiting for 17,07
    AuthReply,  // 17,02 or the XOR frame sent, waiting for the answer
    BosConnecting,
    BosHello,
    BosFamilies,  // waiting for 01,03
    BosVersions,  // 01,17 sent, waiting for 01,18
    BosRates,     // 01,06 sent, waiting for 01,07
    Online,
  };

  void Connect(const QString& host, quint16 port, Stage stage);
  void OnConnected();
  void OnReadyRead();
  // Every whole frame read so far; false when one of them ended the connection.
  bool HandleFrames(quint64 generation);
  void OnSocketError();
  void OnStepTimeout();
  // The connection ended or a step's deadline passed: a failed connection, the next log-in
  // method, or an error with the text for the stage (an online session has no deadline).
  void Interrupted(const QString& authWhy, const QString& bosWhy, const QString& onlineWhy);
  void HandleFrame(const OscarFlap& frame);
  void HandleAuthFrame(const OscarFlap& frame);
  void HandleBosFrame(const OscarFlap& frame);
  void HandleBosSnac(const OscarSnac& snac);
  void HandleLoginReply(QByteArrayView tlvBytes);
  void SendLogin();
  void SendOnline();
  void Send(quint8 channel, QByteArrayView payload);
  void SendSnac(quint16 family, quint16 subtype, QByteArrayView data);
  void Step(Stage next);
  // The log-in method failed without a verdict on the password: the next one, or Failed.
  void TryNextMethod(const QString& why);
  // Ends the exchange with an error: Failed(message), and LoggedOff when it was online.
  void Fail(const QString& message);
  void Drop();

  OscarServer server_;
  QString uin_;
  QByteArray password_;  // Windows-1251, cleared once the log-in server has answered
  int method_ = 0;       // index into server_.methods
  Stage stage_ = Stage::Idle;
  std::unique_ptr<QTcpSocket> socket_;
  OscarFlapReader reader_;
  quint16 sequence_ = 0;
  quint32 requestId_ = 0;
  QByteArray cookie_;  // the BOS cookie, from the log-in answer to the BOS version frame
  QList<quint16> families_;
  QString tlsError_;  // why the server's certificate was refused, until the connection ends  //
                      // what the BOS server offered in 01,03
  QTimer step_;
  QTimer keepAlive_;
  int stepTimeoutMs_ = kStepTimeoutMs;
  quint64 generation_ = 0;
  bool reading_ = false;  // a received frame is being handled  // counts connections, so a handler
                          // notices one that ended under it
};

}  // namespace tw
