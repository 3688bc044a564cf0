#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/Result.h"

namespace tw {

// Splits a whole ASF file into what an AsfStreamSink is fed: the header (the ASF Header Object
// plus the 50-byte start of the Data Object), the fixed packet size (the File Properties
// Object's maximum data packet size), and the data packets with their send times. The header
// can be rewritten into the live form an encoder session has (broadcast flag set, no file size,
// packet count or duration), so a recorded file plays the part of a live encoder in tests and
// benchmarks.
//
// Thread contract: a plain value; build it on one thread, then read it from any.
class AsfFileFraming {
 public:
  struct DataPacket {
    QByteArray bytes;
    qint64 sendTimeMs = 0;
  };

  // Parses `bytes` (a whole file). Fails with a short reason on anything that is not ASF.
  Result Parse(const QByteArray& bytes);
  Result Load(const QString& path);

  const QByteArray& header() const { return header_; }
  // The header as a live encoder writes it.
  QByteArray LiveHeader() const;
  int packetSize() const { return packetSize_; }
  int bitsPerSecond() const { return bitsPerSecond_; }
  const std::vector<DataPacket>& packets() const { return packets_; }

  // The first 16 bytes of every ASF header.
  static QByteArray HeaderGuid();

 private:
  QByteArray header_;
  int headerObjectSize_ = 0;
  int filePropertiesAt_ = -1;
  int packetSize_ = 0;
  int bitsPerSecond_ = 0;
  std::vector<DataPacket> packets_;
};

}  // namespace tw
