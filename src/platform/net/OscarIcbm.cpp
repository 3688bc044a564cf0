/*
 * Translates between the data of a message SNAC and plain text, keeping no state between calls.
 * ParseIncoming reads the fixed fields, then looks in the TLVs for the text block of the channel,
 * and answers with a message, something to ignore, or malformed data. BuildOutgoing writes the
 * channel 1 form only, in ASCII where the text allows it and in big-endian UCS-2 otherwise.
 */
#include "platform/net/OscarIcbm.h"

#include <QtEndian>

#include "platform/net/OscarReader.h"
#include "platform/net/OscarTlvList.h"
#include "platform/net/OscarWriter.h"
#include "platform/text/Cp1251.h"

namespace tw {
namespace {

constexpr quint16 kChannelPlain = 1;
constexpr quint16 kChannelIcq = 4;
constexpr quint16 kTlvMessageBlock = 2;
constexpr quint16 kTlvIcqData = 5;
constexpr quint8 kFragmentFeatures = 5;
constexpr quint8 kFragmentText = 1;
constexpr quint16 kCharsetAscii = 0;
constexpr quint16 kCharsetUcs2 = 2;
constexpr quint8 kIcqPlainText = 1;

using Incoming = OscarIcbm::Incoming;

Incoming Malformed() {
  return Incoming{};
}

// For data that parses but holds no text to show; the client drops it quietly, while Malformed
// makes it end the session.
Incoming Ignored() {
  Incoming in;
  in.kind = Incoming::Kind::Ignored;
  return in;
}

QString DecodeUcs2Be(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size() / 2);
  // An odd last byte is left out: 5 bytes give 2 characters.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    text.append(QChar(qFromBigEndian<quint16>(bytes.data() + i)));
  }
  return text;
}

// TLV 2 of channel 1: fragments of (u8 id, u8 version, u16 length, data); the text fragment
// is u16 charset, u16 subset, then the text.
std::optional<QString> PlainText(const QByteArray& block) {
  OscarReader r(block);
  // The first text fragment decides and later ones are not read. A block without one gives an
  // empty text, not an error.
  while (r.ok() && !r.AtEnd()) {
    const quint8 id = r.U8();
    r.U8();  // version
    const quint16 length = r.U16();
    const QByteArrayView fragment = r.Take(length);
    if (!r.ok()) {
      return std::nullopt;
    }
    if (id != kFragmentText) {
      continue;
    }
    OscarReader t(fragment);
    const quint16 charset = t.U16();
    t.U16();  // subset
    const QByteArrayView bytes = t.Rest();
    if (!t.ok()) {
      return std::nullopt;
    }
    // Any charset other than 2 is read as Windows-1251, whose lower half is ASCII.
    return charset == kCharsetUcs2 ? DecodeUcs2Be(bytes) : Cp1251::Decode(bytes);
  }
  return r.ok() ? std::optional<QString>(QString()) : std::nullopt;
}

// TLV 5 of channel 4: LE u32 sender, u8 type, u8 flags, LE u16 length, NUL-ended text.
std::optional<std::optional<QString>> IcqText(const QByteArray& data) {
  // The outer optional is empty for broken data, the inner one for a well-formed message of a type
  // other than plain text.
  OscarReader r(data);
  r.U32Le();
  const quint8 type = r.U8();
  r.U8();
  const quint16 length = r.U16Le();
  QByteArrayView bytes = r.Take(length);
  if (!r.ok()) {
    return std::nullopt;
  }
  if (type != kIcqPlainText) {
    return std::optional<QString>();
  }
  if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    bytes = bytes.first(nul);
  }
  return std::optional<QString>(Cp1251::Decode(bytes));
}

bool IsAscii(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

Incoming OscarIcbm::ParseIncoming(QByteArrayView data) {
  OscarReader r(data);
  r.Take(8);  // cookie
  const quint16 channel = r.U16();
  const quint8 senderLength = r.U8();
  const QByteArrayView sender = r.Take(senderLength);
  r.U16();  // warning level
  const quint16 infoCount = r.U16();
  // The counted TLVs are read only to move past them; the message block is looked for in those
  // that follow.
  if (!r.ok() || !OscarTlvList::ReadCounted(r, infoCount)) {
    return Malformed();
  }
  const std::optional<OscarTlvList> tlvs = OscarTlvList::ReadToEnd(r);
  if (!tlvs) {
    return Malformed();
  }
  Incoming in;
  in.kind = Incoming::Kind::Message;
  in.sender = QString::fromLatin1(sender);
  if (channel == kChannelPlain) {
    const std::optional<QByteArray> block = tlvs->Find(kTlvMessageBlock);
    if (!block) {
      return Ignored();
    }
    const std::optional<QString> text = PlainText(*block);
    if (!text) {
      return Malformed();
    }
    in.text = *text;
    return in;
  }
  if (channel == kChannelIcq) {
    const std::optional<QByteArray> icq = tlvs->Find(kTlvIcqData);
    if (!icq) {
      return Ignored();
    }
    const auto text = IcqText(*icq);
    if (!text) {
      return Malformed();
    }
    if (!*text) {
      return Ignored();
    }
    in.text = **text;
    return in;
  }
  return Ignored();
}

QByteArray OscarIcbm::BuildOutgoing(QByteArrayView cookie, const QString& recipient,
                                    const QString& text) {
  QByteArray bytes;
  quint16 charset = kCharsetAscii;
  if (IsAscii(text)) {
    bytes = text.toLatin1().left(kMaxTextBytes);
  } else {
    charset = kCharsetUcs2;
    // Each character takes two bytes, so half as many fit; longer text is cut.
    const qsizetype chars = qMin<qsizetype>(text.size(), kMaxTextBytes / 2);
    bytes.resize(chars * 2);
    for (qsizetype i = 0; i < chars; ++i) {
      qToBigEndian<quint16>(text[i].unicode(), bytes.data() + i * 2);
    }
  }
  OscarWriter fragments;
  fragments.U8(kFragmentFeatures).U8(1).U16(2).U8(1).U8(6);
  // The length also covers charset and subset, two bytes each: "Hi" gives 2 + 4 = 6.
  fragments.U8(kFragmentText).U8(1).U16(static_cast<quint16>(bytes.size() + 4));
  fragments.U16(charset).U16(0).Bytes(bytes);

  // The length goes out as one byte, so at most 255 characters are kept.
  const QByteArray to = recipient.toLatin1().left(0xFF);
  OscarWriter w;
  // A shorter cookie is not padded and would shift the fields after it, so callers pass eight
  // bytes.
  w.Bytes(cookie.first(qMin<qsizetype>(cookie.size(), 8)))
      .U16(kChannelPlain)
      .U8(static_cast<quint8>(to.size()))
      .Bytes(to)
      .Tlv(kTlvMessageBlock, fragments.Data());
  return w.Data();
}

}  // namespace tw
