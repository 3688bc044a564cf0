/*
 * Lengthens a session header by inserting one zero-filled object between the Header Object and the
 * Data Object start, then corrects the Header Object's size and object count to include it.
 */
#include "platform/audio/AsfHeaderPadding.h"

#include <QtEndian>

#include "platform/audio/AsfPacketSplitter.h"

namespace tw {

namespace {

// 1806D474-CADF-4509-A4BA-9AABCB96AAE8 as it is stored.
constexpr unsigned char kPaddingGuid[16] = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                                            0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};
constexpr int kSizeAt = 16;   // the Header Object's size (64 bits)
constexpr int kCountAt = 24;  // and its number of objects (32 bits)
constexpr int kFixedBytes = 30;

}  // namespace

QByteArray AsfHeaderPadding::Pad(const QByteArray& header, int size) {
  if (header.size() < kFixedBytes + AsfPacketSplitter::kDataObjectStart) {
    return {};
  }
  const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
  const quint64 objectBytes = qFromLittleEndian<quint64>(bytes + kSizeAt);
  // The sizes must agree exactly, because objectBytes is also the place where the new object goes
  // in.
  if (objectBytes != quint64(header.size() - AsfPacketSplitter::kDataObjectStart)) {
    return {};
  }
  const qsizetype padding = qsizetype(size) - header.size();
  // A header already at the wanted length is refused too, as its padding would be 0.
  if (padding < kMinBytes) {
    return {};
  }
  QByteArray object(padding, '\0');
  auto* out = reinterpret_cast<uchar*>(object.data());
  std::copy(std::begin(kPaddingGuid), std::end(kPaddingGuid), out);
  qToLittleEndian<quint64>(quint64(padding), out + 16);

  QByteArray padded = header;
  padded.insert(qsizetype(objectBytes), object);
  auto* p = reinterpret_cast<uchar*>(padded.data());
  // With a 700-byte header and size 1024, padding is 324 and the stored size goes from 650 to 974;
  // the 50 bytes after it make 1024.
  qToLittleEndian<quint64>(objectBytes + quint64(padding), p + kSizeAt);
  qToLittleEndian<quint32>(qFromLittleEndian<quint32>(p + kCountAt) + 1, p + kCountAt);
  return padded;
}

}  // namespace tw
