#include "stream/AsfFileFraming.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace tw {

namespace {

// Object GUIDs as they are stored (little-endian fields).
constexpr char kHeaderGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kDataGuid[] = "\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kFilePropertiesGuid[] =
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
constexpr int kGuidBytes = 16;
constexpr int kDataObjectStart = 50;

// Offsets inside the File Properties Object.
constexpr int kFpFileSize = 40;
constexpr int kFpPacketCount = 56;
constexpr int kFpPlayDuration = 64;
constexpr int kFpSendDuration = 72;
constexpr int kFpPreroll = 80;
constexpr int kFpFlags = 88;
constexpr int kFpMaxPacketSize = 96;
constexpr int kFpMaxBitrate = 100;
constexpr int kFpBytes = 104;
// Offsets inside the Data Object.
constexpr int kDoSize = 16;
constexpr int kDoPacketCount = 40;

template <typename T>
T Read(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<T>(bytes.constData() + at);
}

template <typename T>
void Write(QByteArray& bytes, qsizetype at, T value) {
  qToLittleEndian<T>(value, bytes.data() + at);
}

// Bytes a field of length type `type` (0 none, 1 byte, 2 word, 3 dword) takes.
int FieldBytes(int type) {
  return type == 3 ? 4 : type;
}

// The send time of a data packet: after the error-correction data and the payload parsing
// information's variable-length fields.
qint64 SendTime(const QByteArray& packet) {
  qsizetype at = 0;
  const auto first = quint8(packet.at(0));
  if (first & 0x80) {
    at = 1 + (first & 0x0F);  // error-correction flags, then its data
  }
  if (at + 2 > packet.size()) {
    return 0;
  }
  const auto lengthType = quint8(packet.at(at));
  at += 2;                                  // length type flags, property flags
  at += FieldBytes((lengthType >> 5) & 3);  // packet length
  at += FieldBytes((lengthType >> 1) & 3);  // sequence
  at += FieldBytes((lengthType >> 3) & 3);  // padding length
  if (at + 4 > packet.size()) {
    return 0;
  }
  return Read<quint32>(packet, at);
}

}  // namespace

QByteArray AsfFileFraming::HeaderGuid() {
  return QByteArray(kHeaderGuid, kGuidBytes);
}

Result AsfFileFraming::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Result::Fail(u"cannot read "_s + path);
  }
  return Parse(file.readAll());
}

Result AsfFileFraming::Parse(const QByteArray& bytes) {
  *this = AsfFileFraming();
  if (bytes.size() < 30 || !bytes.startsWith(HeaderGuid())) {
    return Result::Fail(u"not an ASF file"_s);
  }
  const quint64 headerSize = Read<quint64>(bytes, 16);
  if (headerSize < 30 || headerSize + kDataObjectStart > quint64(bytes.size()) ||
      headerSize > 0x7FFFFFFF) {
    return Result::Fail(u"bad header size"_s);
  }
  headerObjectSize_ = int(headerSize);
  const QByteArray dataGuid(kDataGuid, kGuidBytes);
  if (bytes.mid(headerObjectSize_, kGuidBytes) != dataGuid) {
    return Result::Fail(u"no Data Object after the header"_s);
  }
  // Walk the header's child objects for the File Properties.
  qsizetype at = 30;
  while (at + 24 <= headerObjectSize_) {
    const quint64 size = Read<quint64>(bytes, at + kGuidBytes);
    if (size < 24 || size > quint64(headerObjectSize_ - at)) {
      return Result::Fail(u"bad header object"_s);
    }
    if (bytes.mid(at, kGuidBytes) == QByteArray(kFilePropertiesGuid, kGuidBytes) &&
        size >= kFpBytes) {
      filePropertiesAt_ = int(at);
    }
    at += qsizetype(size);
  }
  if (filePropertiesAt_ < 0) {
    return Result::Fail(u"no File Properties Object"_s);
  }
  packetSize_ = int(Read<quint32>(bytes, filePropertiesAt_ + kFpMaxPacketSize));
  bitsPerSecond_ = int(Read<quint32>(bytes, filePropertiesAt_ + kFpMaxBitrate));
  if (packetSize_ <= 0 || packetSize_ > 65536) {
    return Result::Fail(u"bad packet size"_s);
  }
  header_ = bytes.first(headerObjectSize_ + kDataObjectStart);

  const quint64 dataSize = Read<quint64>(bytes, headerObjectSize_ + kDoSize);
  const qsizetype dataEnd = std::min<qsizetype>(
      bytes.size(),
      headerObjectSize_ + qsizetype(std::min<quint64>(dataSize, quint64(bytes.size()))));
  for (qsizetype p = headerObjectSize_ + kDataObjectStart; p + packetSize_ <= dataEnd;
       p += packetSize_) {
    DataPacket packet;
    packet.bytes = bytes.mid(p, packetSize_);
    packet.sendTimeMs = SendTime(packet.bytes);
    packets_.push_back(std::move(packet));
  }
  if (packets_.empty()) {
    return Result::Fail(u"no data packets"_s);
  }
  return Result::Ok();
}

QByteArray AsfFileFraming::LiveHeader() const {
  QByteArray live = header_;
  if (filePropertiesAt_ < 0) {
    return live;
  }
  Write<quint64>(live, filePropertiesAt_ + kFpFileSize, 0);
  Write<quint64>(live, filePropertiesAt_ + kFpPacketCount, 0);
  // A live stream has no length: the play duration is just the preroll (in 100 ns units, the
  // preroll in ms), the send duration 0. Players that trust a file's duration stop there.
  Write<quint64>(live, filePropertiesAt_ + kFpPlayDuration,
                 Read<quint64>(live, filePropertiesAt_ + kFpPreroll) * 10000);
  Write<quint64>(live, filePropertiesAt_ + kFpSendDuration, 0);
  Write<quint32>(live, filePropertiesAt_ + kFpFlags,
                 Read<quint32>(live, filePropertiesAt_ + kFpFlags) | 1);  // broadcast
  Write<quint64>(live, headerObjectSize_ + kDoSize, kDataObjectStart);
  Write<quint64>(live, headerObjectSize_ + kDoPacketCount, 0);
  return live;
}

}  // namespace tw
