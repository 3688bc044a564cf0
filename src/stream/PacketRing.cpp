/*
 * Stores chunks under running sequence numbers and byte offsets; Append advances the offset, and
 * Trim and IsLagging measure lag from the point MarkOffered last set.
 */
#include "stream/PacketRing.h"

namespace tw {

void PacketRing::Reset(qint64 lagCapBytes) {
  baseSeq_ += quint64(chunks_.size());
  chunks_.clear();
  appendedBytes_ = 0;
  offeredBytes_ = 0;
  lagCapBytes_ = lagCapBytes;
}

void PacketRing::Append(QByteArray bytes, bool end) {
  Chunk chunk;
  chunk.startByte = appendedBytes_;
  appendedBytes_ += bytes.size();
  chunk.bytes = std::move(bytes);
  chunk.end = end;
  chunks_.push_back(std::move(chunk));
}

void PacketRing::Trim() {
  while (!chunks_.empty() &&
         offeredBytes_ - (chunks_.front().startByte + chunks_.front().bytes.size()) >
             lagCapBytes_) {
    chunks_.pop_front();
    ++baseSeq_;
  }
}

bool PacketRing::IsLagging(const Position& p) const {
  if (p.seq < baseSeq_) {
    return true;
  }
  if (p.seq >= EndSeq()) {
    return false;
  }
  // With 1000 bytes offered, a cap of 300 and a chunk starting at 600, 50 bytes written leave a
  // lag of 350, too much; 100 leave exactly 300, which passes.
  return offeredBytes_ - (At(p.seq).startByte + p.written) > lagCapBytes_;
}

quint64 PacketRing::BurstStart(qint64 burstBytes) const {
  quint64 seq = EndSeq();
  qint64 bytes = 0;
  while (seq > baseSeq_) {
    const Chunk& previous = At(seq - 1);
    // Chunks are taken whole, so a newest chunk larger than burstBytes yields EndSeq and no burst.
    if (previous.end || bytes + previous.bytes.size() > burstBytes) {
      break;
    }
    bytes += previous.bytes.size();
    --seq;
  }
  return seq;
}

}  // namespace tw
