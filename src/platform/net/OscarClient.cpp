/*
 * Drives a log-in and session as a chain of stages, each entered by Step with a fresh deadline and
 * left when the expected frame arrives. Login opens a socket to the log-in server,
 * HandleLoginReply replaces it with one to the BOS server that the answer names, and SendOnline
 * ends the chain. Received bytes pass from OnReadyRead through HandleFrames to the auth or BOS
 * handler, chosen by stage_. Errors lead to Drop, which resets the state of the exchange and
 * raises generation_, so a loop still on the stack can tell that its connection is gone.
 */
#include "platform/net/OscarClient.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>

#include "platform/net/OscarIcbm.h"
#include "platform/net/OscarLogin.h"
#include "platform/net/OscarReader.h"
#include "platform/net/OscarSnac.h"
#include "platform/net/OscarTlvList.h"
#include "platform/net/OscarWriter.h"
#include "platform/text/Cp1251.h"

Q_LOGGING_CATEGORY(lcOscar, "tw.net.oscar")

namespace tw {
namespace {

constexpr quint16 kFamilyService = 0x01;
constexpr quint16 kFamilyIcbm = 0x04;
constexpr quint16 kFamilyAuth = 0x17;
// A subtype has meaning only within its family: 0x07 is rate info in 0x01, a received message in
// 0x04 and a key reply in 0x17. Subtype 0x01 is the one tested as an error across families.
constexpr quint16 kSubtypeError = 0x01;

// Service family (0x01) subtypes.
constexpr quint16 kClientReady = 0x02;
constexpr quint16 kServerFamilies = 0x03;
constexpr quint16 kRateRequest = 0x06;
constexpr quint16 kRateInfo = 0x07;
constexpr quint16 kRateAck = 0x08;
constexpr quint16 kVersionRequest = 0x17;
constexpr quint16 kVersionReply = 0x18;
constexpr quint16 kSetStatus = 0x1E;
// ICBM family (0x04) subtypes.
constexpr quint16 kIcbmParameters = 0x02;
constexpr quint16 kIcbmSend = 0x06;
constexpr quint16 kIcbmReceive = 0x07;
// Auth family (0x17) subtypes.
constexpr quint16 kLoginRequest = 0x02;
constexpr quint16 kLoginReply = 0x03;
constexpr quint16 kKeyRequest = 0x06;
constexpr quint16 kKeyReply = 0x07;

constexpr quint16 kTlvStatus = 0x06;
constexpr quint16 kTlvKickReason = 0x09;
constexpr quint16 kKickedByOtherLogin = 1;
constexpr quint16 kToolId = 0x0110;
constexpr quint16 kToolVersion = 0x164F;
// The rate classes acknowledged at most: servers announce five.
constexpr quint16 kMaxRateClasses = 32;

struct FamilyVersion {
  quint16 family;
  quint16 version;
};
// The families the client speaks, with the versions of an ICQ 5 client. Nothing of family
// 0x15 is ever asked: a stored "start" would run hours late.
constexpr FamilyVersion kFamilies[] = {{0x01, 4}, {0x02, 1}, {0x03, 1}, {0x04, 1},
                                       {0x09, 1}, {0x13, 4}, {0x15, 1}};

// Both variants run the same key exchange and log-in request; only Md5 sets the strong flag for
// the hash.
bool IsMd5(OscarServer::Method m) {
  return m == OscarServer::Method::Md5 || m == OscarServer::Method::Md5Plain;
}

}  // namespace

OscarClient::OscarClient(QObject* parent) : QObject(parent) {
  step_.setSingleShot(true);
  keepAlive_.setSingleShot(true);
  keepAlive_.setInterval(kKeepAliveMs);
  connect(&step_, &QTimer::timeout, this, &OscarClient::OnStepTimeout);
  connect(&keepAlive_, &QTimer::timeout, this, [this] { Send(OscarFlap::kKeepAlive, {}); });
}

OscarClient::~OscarClient() {
  Drop();
}

void OscarClient::Login(const QString& uin, const QString& password) {
  Drop();
  uin_ = uin;
  password_ = Cp1251::Encode(password);
  method_ = 0;
  // An empty method list would put methods[0] in SendLogin out of range, so it counts as a server
  // that cannot be reached. Drop has already run, hence the password is wiped by hand.
  if (server_.host.isEmpty() || server_.methods.isEmpty()) {
    password_.fill('\0');
    password_.clear();
    emit ConnectionFailed();
    return;
  }
  Connect(server_.host, server_.port, Stage::AuthConnecting);
}

void OscarClient::Logoff() {
  Drop();
  emit LoggedOff();
}

bool OscarClient::SendMessage(const QString& uin, const QString& text) {
  if (stage_ != Stage::Online) {
    return false;
  }
  QByteArray cookie(8, Qt::Uninitialized);
  // Two random 32-bit values fill the eight bytes of the cookie. It is not kept, so a true result
  // means the message was handed to the socket, not that the server took it.
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(cookie.data()), 2);
  SendSnac(kFamilyIcbm, kIcbmSend, OscarIcbm::BuildOutgoing(cookie, uin, text));
  return true;
}

void OscarClient::Connect(const QString& host, quint16 port, Stage stage) {
  ++generation_;
  reader_.Clear();
  sequence_ = static_cast<quint16>(QRandomGenerator::global()->bounded(0x8000));
  if (server_.tls) {
    auto* ssl = new QSslSocket;
    socket_.reset(ssl);
    // Waits for the handshake rather than the bare TCP connection, so a refused certificate still
    // finds a connecting stage, where Interrupted reports tlsError_.
    connect(ssl, &QSslSocket::encrypted, this, &OscarClient::OnConnected);
    connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
      if (!errors.isEmpty()) {
        tlsError_ = errors.first().errorString();
        qCWarning(lcOscar) << "TLS:" << tlsError_;
      }
    });
  } else {
    socket_ = std::make_unique<QTcpSocket>();
    connect(socket_.get(), &QTcpSocket::connected, this, &OscarClient::OnConnected);
  }
  connect(socket_.get(), &QTcpSocket::readyRead, this, &OscarClient::OnReadyRead);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this, &OscarClient::OnSocketError);
  // A closing socket can raise both signals. The first ends in Drop, which disconnects them, so
  // the loss is reported once.
  connect(socket_.get(), &QTcpSocket::disconnected, this, &OscarClient::OnSocketError);
  Step(stage);
  if (server_.tls) {
    static_cast<QSslSocket*>(socket_.get())->connectToHostEncrypted(host, port);
  } else {
    socket_->connectToHost(host, port);
  }
}

void OscarClient::OnConnected() {
  Step(stage_ == Stage::AuthConnecting ? Stage::AuthHello : Stage::BosHello);
}

void OscarClient::OnReadyRead() {
  if (reading_) {
    return;  // the loop below, still running, reads these bytes once its frame is handled
  }
  reading_ = true;
  const auto done = qScopeGuard([this] { reading_ = false; });
  const quint64 generation = generation_;
  // A frame's handler may serve events (a command with a dialog open); bytes that come
  // meanwhile are not signalled again, so this reads until none are left, and the commands
  // run one after another.
  while (generation == generation_ && socket_->bytesAvailable() > 0) {
    reader_.Append(socket_->readAll());
    if (!HandleFrames(generation)) {
      return;
    }
  }
}

bool OscarClient::HandleFrames(quint64 generation) {
  // Holds its own copy of the payload, so a handler may clear reader_ through Drop and still use
  // the frame.
  OscarFlap frame;
  for (;;) {
    switch (reader_.Next(frame)) {
      case OscarFlapReader::Status::NeedMore:
        return true;
      case OscarFlapReader::Status::Bad:
        Fail(reader_.Error());
        return false;
      case OscarFlapReader::Status::Frame:
        HandleFrame(frame);
        if (generation != generation_) {
          return false;  // the frame ended this connection
        }
        break;
    }
  }
}

void OscarClient::OnSocketError() {
  qCInfo(lcOscar) << "connection ended:" << (socket_ ? socket_->errorString() : QString());
  Interrupted(QStringLiteral("сервер входа закрыл соединение"),
              QStringLiteral("сервер сеанса закрыл соединение"),
              QStringLiteral("соединение с сервером разорвано"));
}

void OscarClient::OnStepTimeout() {
  Interrupted(QStringLiteral("сервер входа не ответил"), QStringLiteral("сервер сеанса не ответил"),
              QString());
}

void OscarClient::Interrupted(const QString& authWhy, const QString& bosWhy,
                              const QString& onlineWhy) {
  // Loss and timeout are sorted by stage: while connecting, the server counts as not reached;
  // during auth, the next method is tried; after that, it is an error.
  switch (stage_) {
    case Stage::Idle:
      return;
    case Stage::AuthConnecting:
    case Stage::BosConnecting: {
      // Copied first, because Drop clears tlsError_.
      const QString tls = tlsError_;
      Drop();
      emit ConnectionFailed();
      if (!tls.isEmpty()) {
        // The server was reached but not trusted: say why, as a refused password would.
        emit Failed(QStringLiteral("TLS: ") + tls);
      }
      return;
    }
    case Stage::AuthHello:
    case Stage::AuthKey:
    case Stage::AuthReply:
      TryNextMethod(authWhy);
      return;
    case Stage::Online:
      // Only the timeout passes an empty text, and step_ is stopped once online, so a live session
      // does not end this way.
      if (!onlineWhy.isEmpty()) {
        Fail(onlineWhy);
      }
      return;
    default:
      Fail(bosWhy);
      return;
  }
}

void OscarClient::HandleFrame(const OscarFlap& frame) {
  if (frame.channel == OscarFlap::kKeepAlive) {
    return;
  }
  if (frame.channel == OscarFlap::kError) {
    Fail(QStringLiteral("сервер сообщил об ошибке кадра"));
    return;
  }
  switch (stage_) {
    case Stage::AuthHello:
    case Stage::AuthKey:
    case Stage::AuthReply:
      HandleAuthFrame(frame);
      return;
    case Stage::BosHello:
    case Stage::BosFamilies:
    case Stage::BosVersions:
    case Stage::BosRates:
    case Stage::Online:
      HandleBosFrame(frame);
      return;
    default:
      return;
  }
}

void OscarClient::HandleAuthFrame(const OscarFlap& frame) {
  if (frame.channel == OscarFlap::kSignOn) {
    // A repeated sign-on frame in a later stage is skipped, so the log-in is sent once per
    // connection.
    if (stage_ == Stage::AuthHello) {
      SendLogin();
    }
    return;
  }
  if (frame.channel == OscarFlap::kSignOff) {
    // The XOR log-in's answer; to the MD5 flow, a server that will not speak it.
    if (stage_ == Stage::AuthReply || !frame.payload.isEmpty()) {
      HandleLoginReply(frame.payload);
    } else {
      TryNextMethod(QStringLiteral("сервер входа отказал в этом способе входа"));
    }
    return;
  }
  // Only SNAC frames get this far: the reader admits channels 1 to 5, and the other four are
  // handled earlier.
  const std::optional<OscarSnac> snac = OscarSnac::Parse(frame.payload);
  if (!snac) {
    Fail(QStringLiteral("искажённый SNAC"));
    return;
  }
  if (snac->family != kFamilyAuth) {
    return;
  }
  if (snac->subtype == kSubtypeError) {
    TryNextMethod(QStringLiteral("сервер входа отказал в этом способе входа"));
  } else if (snac->subtype == kKeyReply && stage_ == Stage::AuthKey) {
    const std::optional<OscarLogin::Key> key = OscarLogin::ParseKey(snac->data);
    if (!key) {
      Fail(QStringLiteral("искажённый ключ входа"));
      return;
    }
    const bool strong = server_.methods[method_] == OscarServer::Method::Md5;
    // The cut is made on a copy, as a later method may need the whole password. If the key asks
    // for it, a 12-byte password is hashed as its first 8 bytes.
    const QByteArray password = key->truncatePassword ? password_.left(8) : password_;
    SendSnac(kFamilyAuth, kLoginRequest,
             OscarLogin::Md5Request(uin_, OscarLogin::Md5Hash(key->key, password, strong), strong));
    Step(Stage::AuthReply);
  } else if (snac->subtype == kLoginReply && stage_ == Stage::AuthReply) {
    HandleLoginReply(snac->data);
  }
}

void OscarClient::SendLogin() {
  const OscarServer::Method method = server_.methods[method_];
  if (IsMd5(method)) {
    Send(OscarFlap::kSignOn, OscarLogin::Hello());
    SendSnac(kFamilyAuth, kKeyRequest, OscarLogin::KeyRequest(uin_));
    Step(Stage::AuthKey);
  } else {
    // This method needs no key, so the credentials travel in the sign-on frame and AuthKey is
    // skipped.
    Send(OscarFlap::kSignOn, OscarLogin::XorRequest(uin_, OscarLogin::Roast(password_)));
    Step(Stage::AuthReply);
  }
}

void OscarClient::HandleLoginReply(QByteArrayView tlvBytes) {
  const OscarLogin::Reply reply = OscarLogin::ParseReply(tlvBytes);
  // A reply that is not ok is final: the remaining methods are not tried.
  if (!reply.ok) {
    Fail(reply.error);
    return;
  }
  password_.fill('\0');
  password_.clear();
  const QByteArray cookie = reply.cookie;
  Drop();
  // Set after Drop, which would clear it, and kept until BosHello, where it is sent once and
  // wiped.
  cookie_ = cookie;
  Connect(reply.bosHost, reply.bosPort, Stage::BosConnecting);
}

void OscarClient::HandleBosFrame(const OscarFlap& frame) {
  if (frame.channel == OscarFlap::kSignOn) {
    if (stage_ == Stage::BosHello) {
      Send(OscarFlap::kSignOn, OscarLogin::BosHello(cookie_));
      cookie_.clear();
      Step(Stage::BosFamilies);
    }
    return;
  }
  if (frame.channel == OscarFlap::kSignOff) {
    OscarReader r(frame.payload);
    const std::optional<OscarTlvList> tlvs = OscarTlvList::ReadToEnd(r);
    if (!tlvs) {
      Fail(QStringLiteral("искажённый кадр завершения сеанса"));
    } else if (tlvs->Number(kTlvKickReason) == kKickedByOtherLogin) {
      Fail(QStringLiteral("сервер завершил сеанс: вход с этим UIN из другого места"));
    } else if (const std::optional<quint32> code = tlvs->Number(kTlvKickReason)) {
      Fail(QStringLiteral("сервер завершил сеанс (код %1)").arg(*code));
    } else {
      Fail(QStringLiteral("сервер завершил сеанс"));
    }
    return;
  }
  if (frame.channel != OscarFlap::kSnac) {
    return;
  }
  const std::optional<OscarSnac> snac = OscarSnac::Parse(frame.payload);
  if (!snac) {
    Fail(QStringLiteral("искажённый SNAC"));
    return;
  }
  HandleBosSnac(*snac);
}

void OscarClient::HandleBosSnac(const OscarSnac& snac) {
  if (snac.subtype == kSubtypeError && snac.family != kFamilyService) {
    OscarReader r(snac.data);
    const quint16 code = r.U16();
    // Once online, a refused message (the admin offline, say) ends nothing.
    qCInfo(lcOscar) << "error SNAC" << snac.family << code;
    if (stage_ != Stage::Online) {
      Fail(QStringLiteral("сервер сеанса отказал (семейство %1, код %2)")
               .arg(snac.family)
               .arg(code));
    }
    return;
  }
  if (snac.family == kFamilyIcbm && snac.subtype == kIcbmReceive && stage_ == Stage::Online) {
    const OscarIcbm::Incoming in = OscarIcbm::ParseIncoming(snac.data);
    if (in.kind == OscarIcbm::Incoming::Kind::Malformed) {
      Fail(QStringLiteral("искажённое входящее сообщение"));
    } else if (in.kind == OscarIcbm::Incoming::Kind::Message) {
      // The slot may log off or serve events, so this function reads no member after it.
      emit MessageReceived(in.text, in.sender);
    }
    return;
  }
  if (snac.family != kFamilyService) {
    return;
  }
  if (snac.subtype == kSubtypeError && stage_ != Stage::Online) {
    Fail(QStringLiteral("сервер сеанса отказал в сервисе"));
  } else if (snac.subtype == kServerFamilies && stage_ == Stage::BosFamilies) {
    families_.clear();
    OscarReader r(snac.data);
    // An odd byte at the end is dropped. If the server offers 0x01 and 0x04, the version request
    // holds family 1 with version 4, then family 4 with version 1.
    while (r.Left() >= 2) {
      families_.append(r.U16());
    }
    OscarWriter versions;
    for (const FamilyVersion& f : kFamilies) {
      if (families_.contains(f.family)) {
        versions.U16(f.family).U16(f.version);
      }
    }
    SendSnac(kFamilyService, kVersionRequest, versions.Data());
    Step(Stage::BosVersions);
  } else if (snac.subtype == kVersionReply && stage_ == Stage::BosVersions) {
    SendSnac(kFamilyService, kRateRequest, {});
    Step(Stage::BosRates);
  } else if (snac.subtype == kRateInfo && stage_ == Stage::BosRates) {
    OscarReader r(snac.data);
    const quint16 count = qMin(r.U16(), kMaxRateClasses);
    OscarWriter ids;
    // The ids are counted, not read from the frame: an announced 5 acknowledges 1 to 5, and 1000
    // is cut to 32.
    for (quint16 id = 1; id <= count; ++id) {
      ids.U16(id);
    }
    SendSnac(kFamilyService, kRateAck, ids.Data());
    SendOnline();
  }
}

void OscarClient::SendOnline() {
  SendSnac(kFamilyService, kSetStatus, OscarWriter().TlvU32(kTlvStatus, 0).Data());
  // Channel 1 messages only, no typing notifications; 8000-byte messages; any warning level.
  SendSnac(kFamilyIcbm, kIcbmParameters,
           OscarWriter().U16(0).U32(0x3).U16(8000).U16(999).U16(999).U32(0).Data());
  OscarWriter ready;
  for (const FamilyVersion& f : kFamilies) {
    if (families_.isEmpty() || families_.contains(f.family)) {
      ready.U16(f.family).U16(f.version).U16(kToolId).U16(kToolVersion);
    }
  }
  SendSnac(kFamilyService, kClientReady, ready.Data());
  // No deadline runs from here on. The sends above went out before the stage was Online, so they
  // did not start keepAlive_, and it is started by hand.
  step_.stop();
  stage_ = Stage::Online;
  keepAlive_.start();
  emit LoggedIn();
}

void OscarClient::Send(quint8 channel, QByteArrayView payload) {
  if (!socket_) {
    return;
  }
  socket_->write(OscarFlapReader::Build(channel, sequence_, payload));
  // Wraps within 15 bits: 0x7FFF is followed by 0.
  sequence_ = static_cast<quint16>((sequence_ + 1) & 0x7FFF);
  if (stage_ == Stage::Online) {
    keepAlive_.start();
  }
}

void OscarClient::SendSnac(quint16 family, quint16 subtype, QByteArrayView data) {
  // Runs from 1 to 0x7FFFFFFF and skips 0 when it wraps. Drop leaves it alone, so it goes on
  // counting across connections.
  requestId_ = (requestId_ + 1) & 0x7FFFFFFF;
  if (requestId_ == 0) {
    requestId_ = 1;
  }
  Send(OscarFlap::kSnac, OscarSnac::Build(family, subtype, requestId_, data));
}

void OscarClient::Step(Stage next) {
  stage_ = next;
  // Starting a running timer begins it anew, so each stage gets the full time.
  step_.start(stepTimeoutMs_);
}

void OscarClient::TryNextMethod(const QString& why) {
  if (method_ + 1 >= server_.methods.size()) {
    Fail(why);
    return;
  }
  qCInfo(lcOscar) << "log-in method" << method_ << "failed:" << why;
  // Drop zeroes password_; QByteArray detaches before that write, so this copy keeps the text.
  const QByteArray password = password_;
  const int next = method_ + 1;
  Drop();
  password_ = password;
  method_ = next;
  Connect(server_.host, server_.port, Stage::AuthConnecting);
}

void OscarClient::Fail(const QString& message) {
  const QString text = message;  // it may be the reader's own error, which Drop clears
  // Taken before Drop sets the stage to Idle, or LoggedOff would not follow.
  const bool wasOnline = stage_ == Stage::Online;
  Drop();
  emit Failed(text);
  if (wasOnline) {
    emit LoggedOff();
  }
}

void OscarClient::Drop() {
  ++generation_;
  step_.stop();
  keepAlive_.stop();
  if (socket_) {
    // Disconnected first, so that abort cannot re-enter this client through the socket's signals.
    socket_->disconnect(this);
    socket_->abort();
    // Drop may run inside one of the socket's own signals, where deleting it at once would pull it
    // from under Qt; the event loop deletes it later.
    socket_.release()->deleteLater();
  }
  reader_.Clear();
  tlsError_.clear();
  password_.fill('\0');
  password_.clear();
  cookie_.clear();
  families_.clear();
  stage_ = Stage::Idle;
}

}  // namespace tw
