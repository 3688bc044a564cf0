#include "broadcast/IcecastSource.h"

#include <QLoggingCategory>
#include <algorithm>
#include <condition_variable>

Q_LOGGING_CATEGORY(lcIcecast, "tw.broadcast.icecast")

namespace tw {
namespace {

// How long the sending loop waits for frames before it looks again.
constexpr std::chrono::milliseconds kSendWait{100};
// How often the destructor looks whether the workers have ended.
constexpr std::chrono::milliseconds kEndPoll{10};

}  // namespace

// What one run's worker shares with the source. The worker holds it for as long as it lives,
// so a worker left to end by itself after the source is gone still finds it.
struct IcecastSource::Run {
  Run(int number, EventCallback onEvent) : number(number), onEvent(std::move(onEvent)) {}

  const int number;
  const EventCallback onEvent;
  std::atomic<bool> cancel{false};  // raised once: the run ends
  std::atomic<bool> connected{false};
  std::atomic<bool> ended{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;      // under mutex
  bool silenced = false;  // under mutex: the source is gone, no more events
  QByteArray queued;      // under mutex
  QString title;          // under mutex
  bool titleNew = false;  // under mutex

  void Tell(Event event, const QString& reason) {
    std::lock_guard lock(mutex);
    if (!silenced) {
      onEvent(number, event, reason);
    }
  }
  void End() {
    cancel = true;
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
  }
  // Waits up to `delay` or until the end; false when ended.
  bool Pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, delay, [this] { return stop; });
  }
};

IcecastSource::IcecastSource(EventCallback onEvent) : onEvent_(std::move(onEvent)) {}

IcecastSource::~IcecastSource() {
  Stop();
  const auto deadline = std::chrono::steady_clock::now() + kEndWait;
  for (Worker& w : workers_) {
    while (!w.run->ended && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kEndPoll);
    }
    if (w.run->ended) {
      w.thread.Join();
      continue;
    }
    {
      std::lock_guard lock(w.run->mutex);
      w.run->silenced = true;
    }
    qCWarning(lcIcecast) << "a call to the server is still under way; it ends by itself";
    w.thread.Detach();
  }
}

void IcecastSource::JoinEnded() {
  for (auto w = workers_.begin(); w != workers_.end();) {
    if (w->run->ended) {
      w->thread.Join();
      w = workers_.erase(w);
    } else {
      ++w;
    }
  }
}

int IcecastSource::Start(const ShoutTarget& target) {
  Stop();
  JoinEnded();
  auto run = std::make_shared<Run>(++runs_, onEvent_);
  {
    std::lock_guard lock(mutex_);
    run->title = title_;
    run->titleNew = !title_.isEmpty();
    run_ = run;
  }
  running_ = true;
  workers_.push_back({{}, run});
  workers_.back().thread.Start("tw-icecast", [run, target] { Work(run, target); });
  return runs_;
}

void IcecastSource::Stop() {
  running_ = false;
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    run = std::exchange(run_, nullptr);
  }
  if (run) {
    run->End();
  }
}

void IcecastSource::StartStream(const Mp3StreamFormat&) {}

void IcecastSource::Frames(const QByteArray& frames) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    run = run_;
  }
  if (!run || !run->connected.load(std::memory_order_relaxed)) {
    return;  // live only: a connection made later starts from the present
  }
  {
    std::lock_guard lock(run->mutex);
    if (run->queued.size() + frames.size() > kMaxQueued) {
      return;
    }
    run->queued.append(frames);
  }
  run->wake.notify_one();
}

void IcecastSource::TrackTitle(const QString& title) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    title_ = title;
    run = run_;
  }
  if (!run) {
    return;
  }
  {
    std::lock_guard lock(run->mutex);
    run->title = title;
    run->titleNew = true;
  }
  run->wake.notify_one();
}

void IcecastSource::EndStream() {}

void IcecastSource::Work(const std::shared_ptr<Run>& run, ShoutTarget target) {
  ShoutConnection connection;
  auto stopped = [&run] { return run->cancel.load(); };
  std::chrono::milliseconds delay = kFirstDelay;
  bool unreachableTold = false;
  while (!stopped()) {
    ShoutConnection::Failure failure = ShoutConnection::Failure::None;
    const Result opened = connection.Open(target, stopped, &failure);
    if (!opened) {
      if (stopped()) {
        break;
      }
      if (failure == ShoutConnection::Failure::Refused) {
        run->Tell(Event::Refused, opened.error());
      } else if (!unreachableTold) {
        run->Tell(Event::Unreachable, opened.error());
        unreachableTold = true;
      }
      if (!run->Pause(delay)) {
        break;
      }
      delay = std::min(delay * 2, kLastDelay);
      continue;
    }
    {
      std::lock_guard lock(run->mutex);
      run->queued.clear();
      run->titleNew = !run->title.isEmpty();
    }
    run->connected = true;
    unreachableTold = false;
    delay = kFirstDelay;
    run->Tell(Event::Connected, QString());
    QString lost;
    while (lost.isEmpty()) {
      QByteArray bytes;
      QString title;
      bool newTitle = false;
      {
        std::unique_lock lock(run->mutex);
        run->wake.wait_for(lock, kSendWait,
                           [&run] { return run->stop || !run->queued.isEmpty() || run->titleNew; });
        if (run->stop) {
          break;
        }
        bytes.swap(run->queued);
        newTitle = std::exchange(run->titleNew, false);
        title = run->title;
      }
      if (newTitle) {
        // A title the server does not take is no reason to drop the stream.
        if (Result r = connection.SetSong(title, &run->cancel); !r) {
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
    run->connected = false;
    connection.Close();
    if (lost.isEmpty()) {
      break;  // stopped
    }
    run->Tell(Event::Lost, lost);
    if (!run->Pause(delay)) {
      break;
    }
    delay = std::min(delay * 2, kLastDelay);
  }
  run->connected = false;
  run->ended = true;
}

}  // namespace tw
