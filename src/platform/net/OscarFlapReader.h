#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace tw {

// One FLAP frame: the envelope of every OSCAR message.
struct OscarFlap {
  static constexpr quint8 kSignOn = 1;
  static constexpr quint8 kSnac = 2;
  static constexpr quint8 kError = 3;
  static constexpr quint8 kSignOff = 4;
  static constexpr quint8 kKeepAlive = 5;

  quint8 channel = 0;
  quint16 sequence = 0;
  QByteArray payload;
};

// Cuts the bytes of one connection into FLAP frames. The 6-byte header is "*", the channel,
// a u16 sequence and a u16 payload length; a frame therefore never exceeds 64 KiB, and at
// most one frame's bytes wait here for the rest. A wrong marker or an unknown channel leaves
// the reader failed for good: the connection is out of step and must end.
class OscarFlapReader {
 public:
  static constexpr qsizetype kHeaderSize = 6;

  enum class Status { Frame, NeedMore, Bad };

  void Append(QByteArrayView bytes) { pending_.append(bytes); }
  // The next whole frame into frame; NeedMore until one is there; Bad (with error set) on a
  // broken stream.
  Status Next(OscarFlap& frame);
  const QString& Error() const { return error_; }
  void Clear();

  // The header and payload of a frame, as the client and the test peer send it.
  static QByteArray Build(quint8 channel, quint16 sequence, QByteArrayView payload);

 private:
  QByteArray pending_;
  qsizetype start_ = 0;  // the first byte of pending_ not yet cut into a frame
  QString error_;
};

}  // namespace tw
