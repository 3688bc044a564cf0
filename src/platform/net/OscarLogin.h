#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tw {

// The messages of the log-in exchange and what the server answers. The password goes on the
// wire only inside the hash (MD5 log-in) or roasted (XOR log-in); nothing here keeps it.
class OscarLogin {
 public:
  // What 17,03 (MD5) or the channel-4 frame (XOR) of the log-in server says.
  struct Reply {
    bool ok = false;
    QString bosHost;
    quint16 bosPort = 0;
    QByteArray cookie;
    int errorCode = 0;  // TLV 8 when refused
    QString error;      // the operator's text when refused or unusable
  };

  // The client's version frame on the log-in connection (u32 1).
  static QByteArray Hello();
  // The BOS version frame: u32 1 and the cookie.
  static QByteArray BosHello(QByteArrayView cookie);

  // 17,06: the request for the MD5 key.
  static QByteArray KeyRequest(const QString& uin);
  // The key out of the data of 17,07 (u16 length, key); whether a TLV 0x26 after it asks for
  // the password cut to 8 bytes. nullopt when malformed.
  struct Key {
    QByteArray key;
    bool truncatePassword = false;
  };
  static std::optional<Key> ParseKey(QByteArrayView data);
  // MD5 over key, MD5(password) (strong) or the password itself (the older variant), then the
  // fixed AIM text.
  static QByteArray Md5Hash(QByteArrayView key, QByteArrayView password, bool strong);
  // 17,02: the MD5 log-in; strong adds the empty TLV 0x4C that marks the MD5(password) hash.
  static QByteArray Md5Request(const QString& uin, QByteArrayView hash, bool strong);

  // The password XORed with the fixed 16-byte table.
  static QByteArray Roast(QByteArrayView password);
  // The single channel-1 payload of the XOR log-in.
  static QByteArray XorRequest(const QString& uin, QByteArrayView roasted);

  // TLVs of 17,03 or of the XOR log-in's channel-4 frame.
  static Reply ParseReply(QByteArrayView tlvBytes);
  // The operator's text for a TLV 8 code.
  static QString RefusalText(int code);
};

}  // namespace tw
