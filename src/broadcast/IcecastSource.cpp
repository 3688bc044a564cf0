/*
 * Sends the MP3 stream to an Icecast server from a worker thread that connects, sends and
 * reconnects until stopped. The encoder's calls put frames and titles under the mutex and wake the
 * worker, which takes them out and does the network work with the lock released. Stopping uses two
 * flags: running_ is polled without the lock, also during a connection attempt, and stop_ ends the
 * waits on the condition variable.
 */
#include "broadcast/IcecastSource.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcIcecast, "tw.broadcast.icecast")

namespace tw {
namespace {

// How long the sending loop waits for frames before it looks again.
constexpr std::chrono::milliseconds kSendWait{100};

}  // namespace

IcecastSource::IcecastSource(EventCallback onEvent) : onEvent_(std::move(onEvent)) {}

IcecastSource::~IcecastSource() {
  Stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

int IcecastSource::Start(const ShoutTarget& target) {
  // The old worker must be joined before thread_ is assigned, because assigning to a joinable
  // std::thread terminates the program.
  Stop();
  if (thread_.joinable()) {
    thread_.join();
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
    queued_.clear();
    titleNew_ = !title_.isEmpty();
  }
  // Set before the thread exists, since Work leaves at once when it finds this false.
  running_ = true;
  thread_ = std::thread(&IcecastSource::Work, this, ++runs_, target);
  return runs_;
}

void IcecastSource::Stop() {
  running_ = false;
  {
    // Changed under the mutex so that a worker about to wait cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void IcecastSource::StartStream(const Mp3StreamFormat&) {}

void IcecastSource::Frames(const QByteArray& frames) {
  if (!connected_.load(std::memory_order_relaxed)) {
    return;  // live only: a connection made later starts from the present
  }
  {
    std::lock_guard lock(mutex_);
    // The whole block is dropped, not cut. With 204000 bytes queued, 1000 more would pass the
    // limit of 204800 and are refused, while 800 still fit.
    if (queued_.size() + frames.size() > kMaxQueued) {
      return;
    }
    queued_.append(frames);
  }
  wake_.notify_one();
}

void IcecastSource::TrackTitle(const QString& title) {
  {
    std::lock_guard lock(mutex_);
    title_ = title;
    titleNew_ = true;
  }
  wake_.notify_one();
}

void IcecastSource::EndStream() {}

bool IcecastSource::Pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, delay, [this] { return stop_; });
}

void IcecastSource::Work(int run, ShoutTarget target) {
  ShoutConnection connection;
  auto stopped = [this] { return !running_.load(); };
  std::chrono::milliseconds delay = kFirstDelay;
  bool unreachableTold = false;
  while (!stopped()) {
    ShoutConnection::Failure failure = ShoutConnection::Failure::None;
    const Result opened = connection.Open(target, stopped, &failure);
    if (!opened) {
      if (stopped()) {
        break;
      }
      // Each refusal is told, but an unreachable server only once until a connection succeeds; a
      // refusal in between does not reset that.
      if (failure == ShoutConnection::Failure::Refused) {
        onEvent_(run, Event::Refused, opened.error());
      } else if (!unreachableTold) {
        onEvent_(run, Event::Unreachable, opened.error());
        unreachableTold = true;
      }
      if (!Pause(delay)) {
        break;
      }
      // The waits run 1, 2, 4, 8, 16 and 32 s, then stay at 60 s because 64 is capped.
      delay = std::min(delay * 2, kLastDelay);
      continue;
    }
    {
      // Frames left from a lost connection are discarded before new ones are let in, and the known
      // title is marked new because this connection has not been given it.
      std::lock_guard lock(mutex_);
      queued_.clear();
      titleNew_ = !title_.isEmpty();
    }
    connected_ = true;
    unreachableTold = false;
    delay = kFirstDelay;
    onEvent_(run, Event::Connected, QString());
    QString lost;
    while (lost.isEmpty()) {
      QByteArray bytes;
      QString title;
      bool newTitle = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kSendWait,
                       [this] { return stop_ || !queued_.isEmpty() || titleNew_; });
        if (stop_) {
          break;
        }
        // Taking the queue by swap keeps the lock short, so a slow send does not hold up the
        // encoder.
        bytes.swap(queued_);
        newTitle = std::exchange(titleNew_, false);
        title = title_;
      }
      if (newTitle) {
        // A title the server does not take is no reason to drop the stream.
        if (Result r = connection.SetSong(title); !r) {
          qCWarning(lcIcecast) << "title:" << r.error();
        }
      }
      if (bytes.isEmpty()) {
        continue;
      }
      if (Result r = connection.Send(bytes); !r) {
        lost = r.error();
      }
    }
    connected_ = false;
    connection.Close();
    // Without an error text the inner loop can only have ended through stop_.
    if (lost.isEmpty()) {
      break;  // stopped
    }
    onEvent_(run, Event::Lost, lost);
    if (!Pause(delay)) {
      break;
    }
    delay = std::min(delay * 2, kLastDelay);
  }
  connected_ = false;
}

}  // namespace tw
