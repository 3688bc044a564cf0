#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <span>
#include <vector>

#include "stream/AsfRetimer.h"
#include "stream/FeedSnapshot.h"
#include "stream/PacketRing.h"
#include "stream/StreamClient.h"

namespace tw {

// The writing of one stream server thread's clients: each client's answer, then for a listener
// the chunks of its feed's ring from its place on, as the snapshots the thread holds show the
// rings. No client gets more than a bounded write per pass; one that has more waits on the
// ready list for the next pass, so one fast reader cannot starve the others. What a write
// ends (an error, a response complete) goes back to the thread that owns the client.
//
// Thread contract: the thread that owns the clients, only.
class ClientWriter {
 public:
  using Clock = StreamClient::Clock;

  // What the writer asks of the thread whose clients it writes.
  class Owner {
   public:
    virtual void Close(StreamClient& c, const char* why) = 0;
    // The client's stream is complete: it is no longer a listener (it lingers next).
    virtual void ReleaseListener(StreamClient& c) = 0;

   protected:
    ~Owner() = default;
  };

  explicit ClientWriter(Owner& owner) : owner_(owner) {}

  // The rings as the thread now sees them (a listener thread's, at each offer).
  void SetFeeds(FeedSnapshots feeds) { feeds_ = std::move(feeds); }
  // The snapshot of the client's feed; null for a client without a feed.
  const FeedSnapshot* SnapshotOf(const StreamClient& c) const {
    return c.feedIndex < 0 ? nullptr : feeds_[std::size_t(c.feedIndex)].get();
  }

  // Writes what the client may have now, within the pass's bound.
  void Flush(StreamClient& c);
  // Writes the clients that had more than one pass's bound.
  void ServeReady();
  bool HasReady() const { return !ready_.empty(); }
  void ForgetDead();
  void ForgetAll() { ready_.clear(); }
  // Reads and drops what a client sends once its request is read.
  void DiscardInput(StreamClient& c);
  // One gathered send: the bytes the socket took, or -1 when it took none (its buffer full:
  // the client waits for the next readiness edge; an error: the client is closed).
  qint64 Send(StreamClient& c, std::span<const QByteArrayView> pieces);

 private:
  // Flush for a client that gets ICY blocks between its MP3 bytes.
  void FlushIcy(StreamClient& c, const FeedSnapshot& feed);
  // Puts a client that has more to write on the list of the next pass.
  void QueueIfMore(StreamClient& c);
  void Advance(StreamClient& c, qsizetype written, bool& sawEnd);
  bool HasMoreToWrite(const StreamClient& c) const;
  void Linger(StreamClient& c);

  Owner& owner_;
  FeedSnapshots feeds_;
  AsfRetimer retimer_;  // the WMA listeners' own clocks, for the write being built
  std::vector<StreamClient*> ready_;
};

}  // namespace tw
