/*
 * Carries PCM from the engine thread through a ring to a worker thread, which converts it, encodes
 * it to MP3, cuts whole frames and hands them to the attached sinks. Begin builds the ring and
 * starts Work, Push fills the ring while wanted_ is set, and End raises ending_ and joins. On each
 * pass Work asks the sinks whether they want the stream, and opens or stops a Session to match.
 * Sink calls and the sink list share sinksMutex_, so attaching and detaching take turns with
 * delivery.
 */
#include "platform/audio/Mp3Stream.h"

#include <QLoggingCategory>
#include <algorithm>
#include <thread>

#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Mp3FrameSplitter.h"
#include "platform/audio/SampleConverter.h"

Q_LOGGING_CATEGORY(lcMp3Stream, "tw.audio.mp3stream")

namespace tw {
namespace {

// The encoder thread's pass: often enough that a sink sees the frames within a block's time,
// seldom enough to cost nothing while idle.
constexpr std::chrono::milliseconds kPass{20};
// Frames taken from the ring per encoder call (about 90 ms at 44.1 kHz).
constexpr int kChunkFrames = 4096;

}  // namespace

// The encoder of one stream, from the first wanting sink to the last one gone or the run's end.
struct Mp3Stream::Session {
  Mp3StreamFormat format;
  SampleConverter converter;
  Mp3Encoder encoder;
  Mp3FrameSplitter splitter;
  int titleSerial = -1;
};

Mp3Stream::Mp3Stream() = default;

Mp3Stream::~Mp3Stream() {
  End();
}

void Mp3Stream::SetSettings(const Settings& settings) {
  std::lock_guard lock(settingsMutex_);
  settings_ = settings;
}

Mp3Stream::Settings Mp3Stream::CurrentSettings() const {
  std::lock_guard lock(settingsMutex_);
  return settings_;
}

void Mp3Stream::Attach(Mp3StreamSink& sink) {
  std::lock_guard lock(sinksMutex_);
  // A second entry for the same sink would deliver every frame to it twice.
  if (std::none_of(sinks_.begin(), sinks_.end(), [&](const Entry& e) { return e.sink == &sink; })) {
    sinks_.push_back({&sink, false});
  }
}

void Mp3Stream::Detach(Mp3StreamSink& sink) {
  std::lock_guard lock(sinksMutex_);
  // The entry just goes: a sink detached in mid-stream gets no EndStream.
  std::erase_if(sinks_, [&](const Entry& e) { return e.sink == &sink; });
}

void Mp3Stream::SetTitle(const QString& title) {
  {
    std::lock_guard lock(titleMutex_);
    title_ = title;
  }
  // Raised after the title is stored, so whoever sees the new serial also finds the new title.
  titleSerial_.fetch_add(1, std::memory_order_release);
}

bool Mp3Stream::AnyWanted() const {
  return std::any_of(sinks_.begin(), sinks_.end(), [](const Entry& e) { return e.sink->Wanted(); });
}

void Mp3Stream::Begin(AudioFormat format, bool waitForRoom) {
  // Joins a run still under way, since Work reads the format and the ring replaced below.
  End();
  format_ = format;
  waitForRoom_ = waitForRoom;
  {
    // Decided now, so the run's first block already reaches a sink attached before it.
    std::lock_guard lock(sinksMutex_);
    wanted_ = AnyWanted();
  }
  const size_t frames = size_t(std::max(format.sampleRate, 1)) * kRingSeconds;
  ring_ = std::make_unique<SpscRing<float>>(frames * size_t(std::max(format.channels, 1)));
  ending_ = false;
  thread_.Start("tw-mp3", [this] { Work(); });
}

void Mp3Stream::Push(const float* interleaved, int frames) {
  if (!ring_ || frames <= 0 || !wanted_.load(std::memory_order_relaxed)) {
    return;
  }
  const size_t count = size_t(frames) * size_t(format_.channels);
  if (waitForRoom_) {
    // Testing wanted_ too lets the engine go once the encoder has stopped and nothing drains the
    // ring.
    while (ring_->Capacity() - ring_->Available() < count && wanted_.load()) {
      wake_.notify_one();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const size_t taken = ring_->Push(interleaved, count);
  if (taken < count) {
    // The ring counts single samples: if 2000 of 2048 stereo values fit, the 48 left over count as
    // 24 frames.
    overrun_.fetch_add(static_cast<long long>((count - taken) / size_t(format_.channels)),
                       std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void Mp3Stream::End() {
  if (!thread_.Started()) {
    return;
  }
  {
    // Taken so that the flag cannot change between Work's check of it and its going to sleep,
    // which would lose the wake-up.
    std::lock_guard lock(wakeMutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.Join();
  // Only after the join, as Work drains the ring up to its last pass.
  ring_.reset();
  wanted_ = false;
}

void Mp3Stream::Dispatch(Session& session, const QByteArray& frames) {
  std::lock_guard lock(sinksMutex_);
  // Read before the title: one set in between is sent again by the next Dispatch rather than
  // missed.
  const int serial = titleSerial_.load(std::memory_order_acquire);
  QString title;
  const bool newTitle = serial != session.titleSerial;
  {
    std::lock_guard titleLock(titleMutex_);
    title = title_;
  }
  // Every attached sink is served, even one whose Wanted is false while another keeps the encoder
  // running.
  for (Entry& e : sinks_) {
    if (!e.started) {
      e.sink->StartStream(session.format);
      e.started = true;
      if (!title.isEmpty()) {
        e.sink->TrackTitle(title);
      }
    } else if (newTitle && !title.isEmpty()) {
      e.sink->TrackTitle(title);
    }
    if (!frames.isEmpty()) {
      e.sink->Frames(frames);
    }
  }
  session.titleSerial = serial;
}

void Mp3Stream::Stop(Session& session) {
  QByteArray tail;
  session.encoder.Flush(tail);
  const QByteArray frames = session.splitter.Push(tail);
  encoded_.fetch_add(session.splitter.LastCount(), std::memory_order_relaxed);
  // Called even with no frames left. It locks sinksMutex_ itself, so the lock below must come
  // after it.
  Dispatch(session, frames);
  std::lock_guard lock(sinksMutex_);
  for (Entry& e : sinks_) {
    if (e.started) {
      e.sink->EndStream();
      e.started = false;
    }
  }
}

void Mp3Stream::Work() {
  std::unique_ptr<Session> session;  // while the encoder runs
  const size_t channels = size_t(format_.channels);
  std::vector<float> chunk(size_t(kChunkFrames) * channels);
  std::vector<float> converted;
  QByteArray bytes;
  for (;;) {
    {
      std::unique_lock lock(wakeMutex_);
      // Wakes early for a full chunk (8192 values in stereo) or the end; otherwise the timeout
      // polls the sinks.
      wake_.wait_for(lock, kPass,
                     [&] { return ending_.load() || ring_->Available() >= chunk.size(); });
    }
    // Read before the ring is drained: once it is true the engine pushes no more, so this pass
    // empties the ring for good.
    const bool ending = ending_.load();
    bool wanted = false;
    {
      std::lock_guard lock(sinksMutex_);
      wanted = !ending && AnyWanted();
    }
    wanted_.store(wanted, std::memory_order_relaxed);
    if (wanted && !session) {
      const Settings s = CurrentSettings();
      session = std::make_unique<Session>();
      session->format = {s.kbps, s.sampleRate, s.channels};
      Result r = session->converter.Open(format_, {s.sampleRate, s.channels});
      if (r) {
        r = session->encoder.Open(s.sampleRate, s.channels, s.kbps);
      }
      if (!r) {
        // A format LAME refuses will not change within the run.
        qCWarning(lcMp3Stream) << "cannot start:" << r.error();
        // Turns Push into a no-op for the rest of the run and frees one waiting for room.
        wanted_ = false;
        return;
      }
    }
    // Everything the ring holds: encoded while wanted (and at the end), else dropped.
    for (;;) {
      const size_t got = ring_->Pop(chunk.data(), chunk.size());
      if (got == 0) {
        break;
      }
      if (!session) {
        continue;
      }
      const int n = session->converter.Convert(chunk.data(), int(got / channels), converted);
      bytes.clear();
      if (Result r = session->encoder.Encode(converted.data(), n, bytes); !r) {
        qCWarning(lcMp3Stream) << r.error();
        continue;
      }
      const QByteArray whole = session->splitter.Push(bytes);
      if (!whole.isEmpty()) {
        encoded_.fetch_add(session->splitter.LastCount(), std::memory_order_relaxed);
        Dispatch(*session, whole);
      }
    }
    // After the drain, so the samples already queued are encoded before the flush and EndStream.
    if (session && !wanted) {
      Stop(*session);
      session.reset();
    }
    if (ending) {
      return;
    }
  }
}

}  // namespace tw
