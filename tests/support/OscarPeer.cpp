/*
 * Answers an OSCAR client from Qt socket signals, first on a log-in port and then on a BOS port.
 * AuthFrame checks the account by roasted XOR or by MD5, and LoginAnswer gives the client the BOS
 * port and the cookie_ to bring there. BosFrame compares that cookie, answers the handshake SNACs
 * and stores the messages it receives. The push methods write to bosSocket_, the newest BOS
 * connection, and do nothing while there is none. Each port has one sequence counter that runs on
 * across its connections.
 */
#include "support/OscarPeer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/net/OscarReader.h"
#include "platform/net/OscarTlvList.h"
#include "platform/net/OscarWriter.h"

namespace tw::test {
namespace {

// XORed over the password byte by byte, starting again after 16; the same XOR roasts and unroasts.
const uchar kRoast[16] = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                          0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};

QByteArray Md5(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// Puts a 10-byte header before the data. Flags and request id are zero, so a reply does not echo
// the client's request id.
QByteArray Snac(quint16 family, quint16 subtype, const QByteArray& data) {
  return OscarWriter().U16(family).U16(subtype).U16(0).U32(0).Bytes(data).Data();
}

}  // namespace

namespace {

// Both kinds come back as QTcpServer, so one accept path serves plain and TLS connections; parent
// owns the server.
QTcpServer* Server(const QSslConfiguration* tls, QObject* parent) {
  if (tls == nullptr) {
    return new QTcpServer(parent);
  }
  auto* server = new QSslServer(parent);
  server->setSslConfiguration(*tls);
  return server;
}

}  // namespace

OscarPeer::OscarPeer(QString uin, QString password, const QSslConfiguration* tls, QObject* parent)
    : QObject(parent),
      uin_(std::move(uin)),
      password_(std::move(password)),
      cookie_(256, 'c'),
      auth_(Server(tls, this)),
      bos_(Server(tls, this)) {
  // Port 0 lets the system choose; AuthPort and BosPort read the choice back.
  auth_->listen(QHostAddress::LocalHost, 0);
  bos_->listen(QHostAddress::LocalHost, 0);
  // A TLS server hands a connection over once its handshake is done.
  connect(auth_, &QTcpServer::pendingConnectionAvailable, this, &OscarPeer::AcceptAuth);
  connect(bos_, &QTcpServer::pendingConnectionAvailable, this, &OscarPeer::AcceptBos);
}

OscarPeer::~OscarPeer() = default;

quint16 OscarPeer::AuthPort() const {
  return auth_->serverPort();
}

quint16 OscarPeer::BosPort() const {
  return bos_->serverPort();
}

// sequence is the counter of the socket's port; it advances once per frame and wraps from 65535 to
// 0.
void OscarPeer::Reply(QTcpSocket* socket, quint8 channel, const QByteArray& payload,
                      quint16& sequence) {
  socket->write(OscarFlapReader::Build(channel, sequence++, payload));
}

void OscarPeer::AcceptAuth() {
  while (QTcpSocket* socket = auth_->nextPendingConnection()) {
    ++authConnections;
    socket->setParent(this);
    // One reader per connection, so a partial frame of one client never mixes with another's
    // bytes.
    auto* reader = new OscarFlapReader;
    connect(socket, &QObject::destroyed, this, [reader] { delete reader; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
      reader->Append(socket->readAll());
      OscarFlap frame;
      while (reader->Next(frame) == OscarFlapReader::Status::Frame) {
        AuthFrame(socket, frame);
      }
    });
    Reply(socket, OscarFlap::kSignOn, OscarWriter().U32(1).Data(), authSequence_);
  }
}

// Both log-in methods send this same TLV block; only the wrapping differs, a sign-off frame for
// XOR and a SNAC for MD5.
QByteArray OscarPeer::LoginAnswer(bool accepted) const {
  OscarWriter w;
  w.Tlv(0x01, uin_.toLatin1());
  if (accepted) {
    w.Tlv(0x05, QByteArray(QByteArray("127.0.0.1:") + QByteArray::number(BosPort())))
        .Tlv(0x06, cookie_);
  } else {
    w.TlvU16(0x08, 5).Tlv(0x04, "http://example.invalid/");
  }
  return w.Data();
}

void OscarPeer::AuthFrame(QTcpSocket* socket, const OscarFlap& frame) {
  OscarReader r(frame.payload);
  if (frame.channel == OscarFlap::kSignOn) {
    r.U32();
    if (r.AtEnd()) {
      return;  // the MD5 flow's version frame
    }
    const auto tlvs = OscarTlvList::ReadToEnd(r);
    // Tested after the bare version frame has returned, so an MD5 client still gets past its
    // sign-on while refuseXor is set.
    if (refuseXor) {
      events << QStringLiteral("refused");
      Reply(socket, OscarFlap::kSignOff, {}, authSequence_);
      socket->disconnectFromHost();
      return;
    }
    QByteArray roasted = tlvs ? tlvs->Find(0x02).value_or(QByteArray()) : QByteArray();
    // Undoes the roasting: a first byte of 0x92 ^ 0xF3 gives 0x61, 'a'. A missing TLV 2 leaves the
    // password empty, which matches only an empty password_.
    for (qsizetype i = 0; i < roasted.size(); ++i) {
      roasted[i] = static_cast<char>(static_cast<uchar>(roasted[i]) ^ kRoast[i % 16]);
    }
    const bool accepted =
        tlvs && tlvs->Find(0x01) == uin_.toLatin1() && roasted == password_.toLatin1();
    events << QStringLiteral("xor");
    Reply(socket, OscarFlap::kSignOff, LoginAnswer(accepted), authSequence_);
    socket->disconnectFromHost();
    return;
  }
  if (frame.channel != OscarFlap::kSnac) {
    return;
  }
  const quint16 family = r.U16();
  const quint16 subtype = r.U16();
  // Skips the rest of the SNAC header, 2 bytes of flags and 4 of request id.
  r.Take(6);
  if (family != 0x17) {
    return;
  }
  if (subtype == 0x06) {
    if (refuseMd5) {
      events << QStringLiteral("refused");
      Reply(socket, OscarFlap::kSnac, Snac(0x17, 0x01, OscarWriter().U16(1).Data()), authSequence_);
      socket->disconnectFromHost();
      return;
    }
    // The key goes out behind its 16-bit length, and the connection stays open: the client hashes
    // this key into its 0x02 request.
    Reply(socket, OscarFlap::kSnac,
          Snac(0x17, 0x07, OscarWriter().U16(quint16(key_.size())).Bytes(key_).Data()),
          authSequence_);
  } else if (subtype == 0x02) {
    const auto tlvs = OscarTlvList::ReadToEnd(r);
    const bool strong = tlvs && tlvs->Has(0x4C);
    const QByteArray pw = password_.toLatin1();
    // The digest covers key, password and a fixed string, in that order. With TLV 0x4C the
    // password enters as its raw 16-byte MD5, otherwise as plain bytes.
    const QByteArray expected =
        Md5(key_ + (strong ? Md5(pw) : pw) + QByteArray("AOL Instant Messenger (SM)"));
    const bool accepted =
        tlvs && tlvs->Find(0x01) == uin_.toLatin1() && tlvs->Find(0x25) == expected;
    events << (strong ? QStringLiteral("md5 strong") : QStringLiteral("md5 plain"));
    Reply(socket, OscarFlap::kSnac, Snac(0x17, 0x03, LoginAnswer(accepted)), authSequence_);
    socket->disconnectFromHost();
  }
}

void OscarPeer::AcceptBos() {
  while (QTcpSocket* socket = bos_->nextPendingConnection()) {
    ++bosConnections;
    socket->setParent(this);
    // The newest connection replaces the old one. deleteLater leaves the old socket alive for a
    // while, so the handlers below compare their socket with bosSocket_.
    if (bosSocket_) {
      bosSocket_->deleteLater();
    }
    bosSocket_ = socket;
    // The reader is shared by successive connections, so bytes left from the old one must go
    // before the new one is read.
    bosReader_.Clear();
    online_ = false;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // A late disconnect of a replaced socket must not mark its successor offline.
      if (bosSocket_ == socket) {
        online_ = false;
      }
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      if (bosSocket_ != socket) {
        return;
      }
      bosReader_.Append(socket->readAll());
      OscarFlap frame;
      while (bosSocket_ == socket && bosReader_.Next(frame) == OscarFlapReader::Status::Frame) {
        BosFrame(frame);
      }
    });
    Reply(socket, OscarFlap::kSignOn, OscarWriter().U32(1).Data(), bosSequence_);
  }
}

void OscarPeer::BosFrame(const OscarFlap& frame) {
  OscarReader r(frame.payload);
  if (frame.channel == OscarFlap::kKeepAlive) {
    events << QStringLiteral("keepalive");
    return;
  }
  if (frame.channel == OscarFlap::kSignOn) {
    r.U32();
    const auto tlvs = OscarTlvList::ReadToEnd(r);
    // A missing TLV 6 also compares unequal to cookie_, so it counts as a bad cookie.
    if (!tlvs || tlvs->Find(0x06) != cookie_) {
      events << QStringLiteral("bad cookie");
      return;  // a real server neither answers nor closes
    }
    events << QStringLiteral("bos");
    PushSnac(0x01, 0x03, OscarWriter().U16(1).U16(2).U16(3).U16(4).U16(9).U16(0x13).Data());
    return;
  }
  if (frame.channel != OscarFlap::kSnac) {
    return;
  }
  const quint16 family = r.U16();
  const quint16 subtype = r.U16();
  r.Take(6);
  const QByteArray data = r.Rest().toByteArray();
  if (family == 0x01 && subtype == 0x17) {
    // Echoes the client's family versions, thus agreeing to whatever it asked for.
    PushSnac(0x01, 0x18, data);
  } else if (family == 0x01 && subtype == 0x06) {
    OscarWriter rates;
    // Five rate classes, each a 2-byte id and 33 zero bytes, make 2 + 5 * 35 = 177 bytes.
    rates.U16(5);
    for (quint16 id = 1; id <= 5; ++id) {
      rates.U16(id).Bytes(QByteArray(33, '\0'));
    }
    PushSnac(0x01, 0x07, rates.Data());
  } else if (family == 0x01 && subtype == 0x1E) {
    events << QStringLiteral("status");
  } else if (family == 0x01 && subtype == 0x02) {
    events << QStringLiteral("ready");
    online_ = true;
  } else if (family == 0x04 && subtype == 0x06) {
    OscarReader m(data);
    // Skips the 8-byte message id; the channel after it is read but not checked.
    m.Take(8);
    m.U16();
    SentMessage sent;
    sent.recipient = QString::fromLatin1(m.Take(m.U8()));
    const auto tlvs = OscarTlvList::ReadToEnd(m);
    if (!tlvs || !tlvs->Find(0x02)) {
      return;
    }
    const QByteArray block = *tlvs->Find(0x02);
    OscarReader f(block);
    // Each fragment is an id, a version byte, a 16-bit length and that many bytes. Ids other than
    // 1 are stepped over by their length; a cut-off block ends the loop through ok(). If several
    // text fragments come, the last one stays.
    while (f.ok() && !f.AtEnd()) {
      const quint8 id = f.U8();
      f.U8();
      OscarReader fragment(f.Take(f.U16()));
      if (id == 0x01) {
        sent.charset = fragment.U16();
        fragment.U16();
        sent.text = fragment.Rest().toByteArray();
      }
    }
    // this-> is needed because the local sent hides the member.
    this->sent.push_back(sent);
  }
}

void OscarPeer::PushSnac(quint16 family, quint16 subtype, const QByteArray& data) {
  if (bosSocket_) {
    Reply(bosSocket_, OscarFlap::kSnac, Snac(family, subtype, data), bosSequence_);
  }
}

// Adds no FLAP header and leaves bosSequence_ alone, so a test can send broken or split frames.
void OscarPeer::PushRaw(const QByteArray& bytes) {
  if (bosSocket_) {
    bosSocket_->write(bytes);
  }
}

void OscarPeer::PushMessage(const QString& sender, quint16 charset, const QByteArray& text) {
  OscarWriter fragments;
  fragments.U8(0x05).U8(0x01).U16(2).U8(0x01).U8(0x06);
  // The length counts charset and subset too: a 2-byte text gives 6. Text beyond 65531 bytes would
  // not fit the 16-bit field.
  fragments.U8(0x01).U8(0x01).U16(quint16(text.size() + 4)).U16(charset).U16(0).Bytes(text);
  OscarWriter w;
  w.Bytes("12345678").U16(1).U8(quint8(sender.size())).Bytes(sender.toLatin1()).U16(0);
  w.U16(1).TlvU16(0x01, 0x0050);  // one user-info TLV: the user class
  w.Tlv(0x02, fragments.Data());
  PushSnac(0x04, 0x07, w.Data());
}

void OscarPeer::PushIcqMessage(const QString& sender, quint32 inner, const QByteArray& text) {
  OscarWriter icq;
  // This inner block is little-endian, unlike the TLV around it. Its length includes the closing
  // zero byte: "hi" gives 3, written 03 00.
  icq.U32Le(inner).U8(0x01).U8(0x00).U16Le(quint16(text.size() + 1)).Bytes(text).U8(0);
  OscarWriter w;
  w.Bytes("87654321").U16(4).U8(quint8(sender.size())).Bytes(sender.toLatin1()).U16(0).U16(0);
  w.Tlv(0x05, icq.Data());
  PushSnac(0x04, 0x07, w.Data());
}

void OscarPeer::SignOff(quint16 code) {
  if (!bosSocket_) {
    return;
  }
  OscarWriter w;
  if (code > 0) {
    w.TlvU16(0x09, code);
  }
  // The frame is queued before disconnectFromHost, which lets pending data go out before closing.
  Reply(bosSocket_, OscarFlap::kSignOff, w.Data(), bosSequence_);
  bosSocket_->disconnectFromHost();
}

void OscarPeer::DropBos() {
  if (bosSocket_) {
    // abort closes at once and discards unsent data, so no sign-off frame precedes the loss.
    bosSocket_->abort();
  }
}

}  // namespace tw::test
