#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/Mp3StreamSink.h"
#include "platform/net/ShoutConnection.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// The station as a source of an Icecast 2 server: takes the MP3 stream as a sink and, on a
// thread of its own, connects, sends the frames live (nothing is kept for a connection that
// is not up), sets the title at each track start, and after a refusal or a loss tries again
// with a growing delay (kFirstDelay doubling up to kLastDelay; back to kFirstDelay once a
// connection is made).
//
// Each Start runs a worker of its own, so a worker still inside a call to the server (every
// such call is bounded, and the stop cancels it within about a second) never holds up the
// next run: Stop only tells the worker to end, and the workers that have ended are joined at
// the next Start. The destructor waits at most kEndWait for the workers, then leaves the ones
// still in a call to end by themselves, their events silenced.
//
// Thread contract: construct, Start, Stop and the destructor on one thread (the main thread);
// Start and Stop return at once, the destructor within kEndWait. The sink methods come from
// the MP3 encoder's thread and only queue. The event callback runs on a worker's thread, in
// the order of the events.
class IcecastSource : public Mp3StreamSink {
 public:
  enum class Event {
    Connected,    // reason empty
    Refused,      // the server said no (a wrong password included)
    Unreachable,  // no connection could be made; only the first of a row is told
    Lost,         // a connection that was up broke
  };
  // run: the number of the Start the event belongs to, so an event of an earlier run that
  // arrives late can be told apart.
  using EventCallback = std::function<void(int run, Event event, const QString& reason)>;
  static constexpr std::chrono::milliseconds kFirstDelay{1000};
  static constexpr std::chrono::milliseconds kLastDelay{60000};
  // What is queued for a connection that sends slower than the encoder makes it: 5 s at
  // 320 kbit/s. Beyond it new frames are dropped (the connection is about to be found lost).
  static constexpr qsizetype kMaxQueued = 200 * 1024;
  // What the destructor waits for workers to end: part of the exit's own 5 s.
  static constexpr std::chrono::milliseconds kEndWait{2000};

  explicit IcecastSource(EventCallback onEvent);
  ~IcecastSource() override;
  IcecastSource(const IcecastSource&) = delete;
  IcecastSource& operator=(const IcecastSource&) = delete;

  // Returns the run's number.
  int Start(const ShoutTarget& target);
  void Stop();
  bool Running() const { return running_.load(); }

  // Mp3StreamSink, from the encoder's thread.
  bool Wanted() const override { return running_.load(std::memory_order_relaxed); }
  void StartStream(const Mp3StreamFormat& format) override;
  void Frames(const QByteArray& frames) override;
  void TrackTitle(const QString& title) override;
  void EndStream() override;

 private:
  struct Run;
  static void Work(const std::shared_ptr<Run>& run, ShoutTarget target);
  void JoinEnded();

  EventCallback onEvent_;
  std::atomic<bool> running_{false};
  int runs_ = 0;
  std::mutex mutex_;
  std::shared_ptr<Run> run_;  // under mutex_: the run the sink feeds, null when stopped
  QString title_;             // under mutex_: the title on air, for the next run too
  struct Worker {
    WorkerThread thread;
    std::shared_ptr<Run> run;
  };
  std::vector<Worker> workers_;  // main thread only
};

}  // namespace tw
