#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/net/EpollLoop.h"
#include "platform/system/WarningThrottle.h"
#include "platform/system/WorkerThread.h"
#include "stream/ClientWriter.h"
#include "stream/FeedSnapshot.h"
#include "stream/ShardReturns.h"
#include "stream/StreamClient.h"

namespace tw {

// One listener thread of the stream server: it owns the listeners the first thread admitted
// and handed to it, writes them their feeds' chunks from the snapshots of the rings it is given
// at each offer, drops the ones that fall more than the lag cap behind (once per offer) and
// lets the finished ones linger and close. Each listener that stops listening and each closed
// connection go back to the first thread (ShardReturns), which keeps the counts and the limits.
// With no client it waits without a time-out: a thread nobody listens on costs nothing.
//
// Thread contract: Start, Take, Offer, CloseListeners and Stop on the first thread; none of
// them waits for the listener thread except Stop, which joins it (its clients closed and given
// back first). Everything else runs on the listener thread.
class StreamShard final : private ClientWriter::Owner {
 public:
  using Clock = StreamClient::Clock;

  // The most listener threads a server runs (each has a name of its own).
  static int MaxThreads();

  StreamShard(int index, ShardReturns& returns, std::atomic<quint64>& slowDropped);
  ~StreamShard();
  StreamShard(const StreamShard&) = delete;
  StreamShard& operator=(const StreamShard&) = delete;

  // False when the system gives no loop for it (descriptors exhausted).
  bool Start();
  // A listener, answered and placed in its feed, with the snapshots that hold its place.
  void Take(std::unique_ptr<StreamClient> c, FeedSnapshots feeds);
  // New chunks: the snapshots of every feed as of this offer.
  void Offer(FeedSnapshots feeds);
  // Every listener goes (a new Windows Media session: the old one's packets are over).
  void CloseListeners();
  void Stop();

 private:
  struct Message {
    enum class Kind { Take, Offer, CloseListeners };
    Kind kind = Kind::Offer;
    std::unique_ptr<StreamClient> client;
    FeedSnapshots feeds;
  };

  void Post(Message message);
  void Run();
  void TakeMail();
  void OnClientEvent(quint64 id, quint32 events);
  // At each offer: the listeners too far behind, and those of a format switched off, go.
  void DropLaggards();
  void FlushAll();
  void Sweep();
  void BuryDead();
  void Close(StreamClient& c, const char* why) override;
  void ReleaseListener(StreamClient& c) override;

  const int index_;
  ShardReturns& returns_;
  std::atomic<quint64>& slowDropped_;
  EpollLoop loop_;
  WorkerThread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mailMutex_;
  std::vector<Message> mail_;  // under the mutex

  // The listener thread's own.
  ClientWriter writer_;
  std::unordered_map<quint64, std::unique_ptr<StreamClient>> clients_;
  std::vector<StreamClient*> listening_;  // flat: walked at every offer, no hash walk
  std::vector<quint64> dead_;
  std::vector<ShardReturns::Item> returning_;  // given back at the end of each pass
  WarningThrottle slowListeners_;
};

}  // namespace tw
