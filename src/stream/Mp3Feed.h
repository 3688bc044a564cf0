#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

#include "platform/audio/Mp3StreamSink.h"
#include "stream/Mp3Inbox.h"

namespace tw {

class EpollLoop;

// The radio port's MP3 sink: the second feed of the stream server. The encoder's calls go
// into an inbox of their own that the server thread drains into the MP3 ring. The encoder
// runs whenever the port serves (the broadcast is on air), listeners or not: its cost is
// small, and a new listener then gets a burst of the last seconds at once instead of waiting
// for an encoder to start and fill its buffer (Wanted).
//
// Thread contract:
// - StartStream, Frames, TrackTitle, EndStream, Wanted: the MP3 encoder's thread. None of
//   them waits or takes a lock; a call that finds the inbox full is dropped and counted, and
//   calls while the server is stopped are dropped.
// - SetAccepting: the owner's thread (the server's Start and Stop).
// - SetListeners: the server thread, at each MP3 listener that comes or goes.
// - Inbox().Pop: as Mp3Inbox says.
class Mp3Feed : public Mp3StreamSink {
 public:
  Mp3Feed(int capacity, EpollLoop& wake);

  void SetListeners(int n) { listeners_.store(n, std::memory_order_relaxed); }
  int Listeners() const { return listeners_.load(std::memory_order_relaxed); }
  bool Wanted() const override { return accepting_.load(std::memory_order_relaxed); }
  void StartStream(const Mp3StreamFormat& format) override;
  void Frames(const QByteArray& frames) override;
  void TrackTitle(const QString& title) override;
  void EndStream() override;

  void SetAccepting(bool on) { accepting_.store(on, std::memory_order_release); }
  Mp3Inbox& Inbox() { return inbox_; }

 private:
  void Push(Mp3Inbox::Item item);

  Mp3Inbox inbox_;
  std::atomic<bool> accepting_{false};
  std::atomic<int> listeners_{0};
};

}  // namespace tw
