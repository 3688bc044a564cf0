#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <deque>

namespace tw {

// One feed's recent output as the stream server sends it: a ring of immutable, implicitly
// shared chunks, each framed once and written to every listener of the feed as it is. A
// listener is only a position in the ring; one that falls more than the lag cap behind the
// newest byte it has been offered (at the offer before this one: it has had a whole offer's
// time to take those) is a laggard, to be dropped, never waited for. So the bytes of one offer,
// however many, never count against a listener before it could take them. Nothing here knows the
// stream's format: the ASF session of the radio port fills one ring, and each other encoding of the
// same mix fills a ring of its own (see StreamServerWorker).
//
// Thread contract: one thread at a time: the feed's ring on the stream server's first thread
// (the owner's between runs); a copy of it (FeedSnapshot) is read by any number of listener
// threads, the chunks' bytes shared.
class PacketRing {
 public:
  struct Chunk {
    QByteArray bytes;      // as the feed's listeners get it
    qint64 startByte = 0;  // its position in the feed's byte stream since the last Reset
    bool end = false;      // the end-of-session marker
  };
  // Where a listener stands: the next chunk, and how much of it is written.
  struct Position {
    quint64 seq = 0;
    qsizetype written = 0;
  };

  // A new session: the chunks go, sequence numbers go on counting (a listener of the old
  // session can never be mistaken for one of the new).
  void Reset(qint64 lagCapBytes);
  void Append(QByteArray bytes, bool end = false);
  // A new lag cap without forgetting anything (a feed whose rate is known only later).
  void SetLagCap(qint64 lagCapBytes) { lagCapBytes_ = lagCapBytes; }
  // The listeners are offered what the ring holds now: lag counts from its newest byte on.
  void MarkOffered() { offeredBytes_ = appendedBytes_; }
  // Forgets the chunks every listener still placed in is a laggard of.
  void Trim();

  quint64 BaseSeq() const { return baseSeq_; }
  quint64 EndSeq() const { return baseSeq_ + quint64(chunks_.size()); }
  const Chunk& At(quint64 seq) const { return chunks_[std::size_t(seq - baseSeq_)]; }
  qint64 LagCapBytes() const { return lagCapBytes_; }

  // More than the lag cap behind the newest byte offered, or placed in a chunk already
  // forgotten.
  bool IsLagging(const Position& p) const;
  // Where a new listener starts: up to burstBytes of the newest chunks, never before an end
  // marker (that session is over).
  quint64 BurstStart(qint64 burstBytes) const;

 private:
  std::deque<Chunk> chunks_;
  quint64 baseSeq_ = 0;  // sequence number of chunks_.front()
  qint64 appendedBytes_ = 0;
  qint64 offeredBytes_ = 0;  // appendedBytes_ at the last MarkOffered
  qint64 lagCapBytes_ = 0;
};

}  // namespace tw
