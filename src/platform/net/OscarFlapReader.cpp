/*
 * Buffers received bytes and hands them out frame by frame: Append adds at the back, Next cuts
 * from start_ on, and the caller repeats until NeedMore. Bytes already taken are removed once no
 * whole frame is left, so several frames in one read need one move.
 */
#include "platform/net/OscarFlapReader.h"

#include "platform/net/OscarReader.h"
#include "platform/net/OscarWriter.h"

namespace tw {

OscarFlapReader::Status OscarFlapReader::Next(OscarFlap& frame) {
  if (!error_.isEmpty()) {
    return Status::Bad;
  }
  const QByteArrayView waiting = QByteArrayView(pending_).sliced(start_);
  if (waiting.size() < kHeaderSize) {
    // Keep the buffer from holding the frames already taken.
    pending_.remove(0, start_);
    start_ = 0;
    return Status::NeedMore;
  }
  OscarReader header(waiting.first(kHeaderSize));
  const quint8 marker = header.U8();
  const quint8 channel = header.U8();
  const quint16 sequence = header.U16();
  const quint16 length = header.U16();
  if (marker != '*') {
    error_ = QStringLiteral("неверный маркер кадра FLAP");
    return Status::Bad;
  }
  if (channel < OscarFlap::kSignOn || channel > OscarFlap::kKeepAlive) {
    error_ = QStringLiteral("неизвестный канал FLAP %1").arg(channel);
    return Status::Bad;
  }
  // With a length of 10 the frame needs 16 bytes; at 15 it waits, and the header is parsed again
  // next time.
  if (waiting.size() < kHeaderSize + length) {
    pending_.remove(0, start_);
    start_ = 0;
    return Status::NeedMore;
  }
  frame.channel = channel;
  frame.sequence = sequence;
  // A deep copy, because the view points into pending_, which is cleared or shifted later.
  frame.payload = waiting.sliced(kHeaderSize, length).toByteArray();
  start_ += kHeaderSize + length;
  if (start_ == pending_.size()) {
    pending_.clear();
    start_ = 0;
  }
  return Status::Frame;
}

void OscarFlapReader::Clear() {
  pending_.clear();
  start_ = 0;
  error_.clear();
}

QByteArray OscarFlapReader::Build(quint8 channel, quint16 sequence, QByteArrayView payload) {
  OscarWriter w;
  w.U8('*').U8(channel).U16(sequence).U16(static_cast<quint16>(payload.size())).Bytes(payload);
  return w.Data();
}

}  // namespace tw
