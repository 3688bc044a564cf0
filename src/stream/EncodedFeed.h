#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

#include "platform/audio/EncodedStreamSink.h"
#include "stream/EncodedInbox.h"

namespace tw {

class EpollLoop;

// The radio port's sink of one encoding of the mix (MP3, low MP3, AAC, Ogg Opus): the
// encoder's calls go into an inbox of their own that the server thread drains into the
// format's ring. The main MP3 encoder runs whenever the port serves (the broadcast is on air),
// listeners or not: its cost is small, and a new listener then gets a burst of the last
// seconds at once instead of waiting for an encoder to start and fill its buffer. The other
// formats' encoders run only while the format has a listener (onDemand), so a station whose
// listeners all take MP3 spends nothing on AAC or Opus (Wanted).
//
// Thread contract:
// - StartStream, Headers, Frames, TrackTitle, EndStream, Wanted: the encoder's thread. None of
//   them waits or takes a lock; a call that finds the inbox full is dropped and counted, and
//   calls while the server is stopped are dropped.
// - SetAccepting: the owner's thread (the server's Start and Stop).
// - SetListeners: the server thread, at each listener of the format that comes or goes.
// - Inbox().Pop: as EncodedInbox says.
class EncodedFeed : public EncodedStreamSink {
 public:
  EncodedFeed(int capacity, EpollLoop& wake, bool onDemand);

  void SetListeners(int n) { listeners_.store(n, std::memory_order_relaxed); }
  int Listeners() const { return listeners_.load(std::memory_order_relaxed); }
  bool Wanted() const override {
    return accepting_.load(std::memory_order_relaxed) &&
           (!onDemand_ || listeners_.load(std::memory_order_relaxed) > 0);
  }
  void StartStream(const EncodedStreamFormat& format) override;
  void Headers(const QByteArray& head) override;
  void Frames(const QByteArray& frames) override;
  void TrackTitle(const QString& title) override;
  void EndStream() override;

  void SetAccepting(bool on) { accepting_.store(on, std::memory_order_release); }
  EncodedInbox& Inbox() { return inbox_; }

 private:
  void Push(EncodedInbox::Item item);

  EncodedInbox inbox_;
  const bool onDemand_;
  std::atomic<bool> accepting_{false};
  std::atomic<int> listeners_{0};
};

}  // namespace tw
