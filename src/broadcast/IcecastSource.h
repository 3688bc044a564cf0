#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/audio/Mp3StreamSink.h"
#include "platform/net/ShoutConnection.h"

namespace tw {

// The station as a source of an Icecast 2 server: takes the MP3 stream as a sink and, on a
// thread of its own, connects, sends the frames live (nothing is kept for a connection that
// is not up), sets the title at each track start, and after a refusal or a loss tries again
// with a growing delay (kFirstDelay doubling up to kLastDelay; back to kFirstDelay once a
// connection is made).
//
// Thread contract: construct, Start, Stop and the destructor on one thread (the main thread);
// Start and Stop return at once (Start first joins a worker an earlier Stop left ending; the
// destructor joins too). The sink methods come from the MP3 encoder's thread and only queue.
// The event callback runs on the source's own thread, in the order of the events.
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
  void Work(int run, ShoutTarget target);
  // Waits up to `delay` or until Stop; false when stopped.
  bool Pause(std::chrono::milliseconds delay);

  EventCallback onEvent_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int runs_ = 0;
  std::atomic<bool> connected_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;      // under mutex_
  QByteArray queued_;      // under mutex_
  QString title_;          // under mutex_
  bool titleNew_ = false;  // under mutex_
};

}  // namespace tw
