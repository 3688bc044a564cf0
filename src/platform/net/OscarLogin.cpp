/*
 * Builds the payloads a client sends to log in over OSCAR and reads the answers, keeping nothing
 * between calls. On the MD5 path the answer to KeyRequest goes through ParseKey, its key into
 * Md5Hash and that hash into Md5Request; on the XOR path Roast feeds XorRequest. Both paths end in
 * ParseReply, whose cookie BosHello then presents to the host it named. Cutting the password when
 * ParseKey sets truncatePassword is left to the caller.
 */
#include "platform/net/OscarLogin.h"

#include <QCryptographicHash>

#include "platform/net/OscarReader.h"
#include "platform/net/OscarTlvList.h"
#include "platform/net/OscarWriter.h"

namespace tw {
namespace {

constexpr quint16 kTlvScreenName = 0x01;
constexpr quint16 kTlvRoasted = 0x02;
constexpr quint16 kTlvClientName = 0x03;
constexpr quint16 kTlvBosAddress = 0x05;
constexpr quint16 kTlvCookie = 0x06;
constexpr quint16 kTlvErrorCode = 0x08;
constexpr quint16 kTlvCountry = 0x0E;
constexpr quint16 kTlvLanguage = 0x0F;
constexpr quint16 kTlvDistribution = 0x14;
constexpr quint16 kTlvClientId = 0x16;
constexpr quint16 kTlvMajor = 0x17;
constexpr quint16 kTlvMinor = 0x18;
constexpr quint16 kTlvLesser = 0x19;
constexpr quint16 kTlvBuild = 0x1A;
constexpr quint16 kTlvHash = 0x25;
constexpr quint16 kTlvTruncate = 0x26;
constexpr quint16 kTlvMultiSession = 0x4A;
constexpr quint16 kTlvStrongHash = 0x4C;
constexpr quint16 kDefaultBosPort = 5190;

constexpr char kAimText[] = "AOL Instant Messenger (SM)";
constexpr uchar kRoastTable[16] = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                                   0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};

// The ICQ 2003b-like identity servers of the ICQ family expect.
void Identity(OscarWriter& w) {
  w.Tlv(kTlvClientName, "ICQ Inc. - Product of ICQ (TM).2003b.5.56.1.3916.85")
      .TlvU16(kTlvClientId, 0x010A)
      .TlvU16(kTlvMajor, 5)
      .TlvU16(kTlvMinor, 56)
      .TlvU16(kTlvLesser, 1)
      .TlvU16(kTlvBuild, 3916)
      .TlvU32(kTlvDistribution, 85)
      .Tlv(kTlvLanguage, "en")
      .Tlv(kTlvCountry, "us");
}

}  // namespace

QByteArray OscarLogin::Hello() {
  // Data() refers into the temporary writer; returning by value copies the bytes before that
  // writer is destroyed.
  return OscarWriter().U32(1).Data();
}

QByteArray OscarLogin::BosHello(QByteArrayView cookie) {
  return OscarWriter().U32(1).Tlv(kTlvCookie, cookie).TlvU16(kTlvMultiSession, 1).Data();
}

QByteArray OscarLogin::KeyRequest(const QString& uin) {
  return OscarWriter().Tlv(kTlvScreenName, uin.toLatin1()).Tlv(0x4B).Tlv(0x5A).Data();
}

std::optional<OscarLogin::Key> OscarLogin::ParseKey(QByteArrayView data) {
  OscarReader r(data);
  const quint16 length = r.U16();
  Key key;
  key.key = r.Take(length).toByteArray();
  // The bytes after the key must split into whole TLVs, or the key is refused too. For example 00
  // 04, four key bytes, then 00 26 00 00 gives a 4-byte key with truncatePassword set.
  const std::optional<OscarTlvList> rest = OscarTlvList::ReadToEnd(r);
  if (!r.ok() || !rest) {
    return std::nullopt;
  }
  key.truncatePassword = rest->Has(kTlvTruncate);
  return key;
}

QByteArray OscarLogin::Md5Hash(QByteArrayView key, QByteArrayView password, bool strong) {
  QCryptographicHash md5(QCryptographicHash::Md5);
  md5.addData(key);
  if (strong) {
    // The inner digest goes in as its 16 raw bytes, not as hex text. Md5Request must get the same
    // value of strong, or its marker TLV would not match the hash.
    md5.addData(QCryptographicHash::hash(password, QCryptographicHash::Md5));
  } else {
    md5.addData(password);
  }
  // The view ends before the array's terminating zero, so 26 bytes are hashed; one byte more would
  // change the digest.
  md5.addData(QByteArrayView(kAimText));
  return md5.result();
}

QByteArray OscarLogin::Md5Request(const QString& uin, QByteArrayView hash, bool strong) {
  OscarWriter w;
  w.Tlv(kTlvScreenName, uin.toLatin1()).Tlv(kTlvHash, hash);
  if (strong) {
    w.Tlv(kTlvStrongHash);
  }
  Identity(w);
  w.TlvU16(kTlvMultiSession, 1);
  return w.Data();
}

QByteArray OscarLogin::Roast(QByteArrayView password) {
  QByteArray roasted(password.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < password.size(); ++i) {
    // The table repeats for longer passwords: byte 16 uses entry 0 again. The result may hold zero
    // bytes, so its size must travel with it.
    roasted[i] = static_cast<char>(static_cast<uchar>(password[i]) ^ kRoastTable[i % 16]);
  }
  return roasted;
}

QByteArray OscarLogin::XorRequest(const QString& uin, QByteArrayView roasted) {
  OscarWriter w;
  w.U32(1).Tlv(kTlvScreenName, uin.toLatin1()).Tlv(kTlvRoasted, roasted);
  Identity(w);
  return w.Data();
}

OscarLogin::Reply OscarLogin::ParseReply(QByteArrayView tlvBytes) {
  Reply reply;
  OscarReader r(tlvBytes);
  const std::optional<OscarTlvList> tlvs = OscarTlvList::ReadToEnd(r);
  if (!tlvs) {
    reply.error = QStringLiteral("ответ сервера входа искажён");
    return reply;
  }
  // An error code wins even when an address and cookie are present. Number gives nothing for a
  // value that is not 1, 2 or 4 bytes long, and the reply is then judged by its address and
  // cookie.
  if (const std::optional<quint32> code = tlvs->Number(kTlvErrorCode)) {
    reply.errorCode = static_cast<int>(*code);
    reply.error = RefusalText(reply.errorCode);
    return reply;
  }
  const std::optional<QByteArray> address = tlvs->Find(kTlvBosAddress);
  const std::optional<QByteArray> cookie = tlvs->Find(kTlvCookie);
  if (!address || !cookie || cookie->isEmpty()) {
    reply.error = QStringLiteral("сервер входа не дал адреса сеанса");
    return reply;
  }
  const QString text = QString::fromLatin1(*address);
  // The port follows the last colon: "host:443" gives port 443, "host" alone keeps 5190, and
  // "host:" is refused because an empty port is not a number.
  const qsizetype colon = text.lastIndexOf(u':');
  reply.bosHost = colon < 0 ? text : text.left(colon);
  reply.bosPort = kDefaultBosPort;
  if (colon >= 0) {
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // The range is checked before the cast to 16 bits, which would turn 65537 into 1. The host is
    // already filled in here, so callers must go by ok and not by bosHost.
    if (!ok || port == 0 || port > 0xFFFF) {
      reply.error = QStringLiteral("сервер входа дал неверный адрес сеанса");
      return reply;
    }
    reply.bosPort = static_cast<quint16>(port);
  }
  // Catches both an empty address TLV and one such as ":5190".
  if (reply.bosHost.isEmpty()) {
    reply.error = QStringLiteral("сервер входа дал неверный адрес сеанса");
    return reply;
  }
  reply.cookie = *cookie;
  // Set last, so each earlier return leaves ok false.
  reply.ok = true;
  return reply;
}

// The switch uses hex but arg() prints decimal, so code 0x18 reads as 24 in the text.
QString OscarLogin::RefusalText(int code) {
  switch (code) {
    case 0x01:
    case 0x04:
    case 0x05:
      return QStringLiteral("неверный UIN или пароль (код %1)").arg(code);
    case 0x11:
      return QStringLiteral("учётная запись заблокирована (код %1)").arg(code);
    case 0x18:
    case 0x1D:
      return QStringLiteral("слишком частые попытки входа (код %1)").arg(code);
    case 0x1B:
    case 0x1C:
      return QStringLiteral("сервер считает клиент устаревшим (код %1)").arg(code);
    default:
      return QStringLiteral("сервер отказал во входе (код %1)").arg(code);
  }
}

}  // namespace tw
