#include "platform/audio/EncodedStream.h"

#include <QLoggingCategory>
#include <algorithm>
#include <thread>

#include "platform/audio/Mp3StreamEncoder.h"
#include "platform/audio/SampleConverter.h"

Q_LOGGING_CATEGORY(lcEncodedStream, "tw.audio.encodedstream")

namespace tw {
namespace {

// The encoder thread's pass: often enough that a sink sees the frames within a block's time,
// seldom enough to cost nothing while idle.
constexpr std::chrono::milliseconds kPass{20};
// Frames taken from the ring per encoder call (about 90 ms at 44.1 kHz).
constexpr int kChunkFrames = 4096;

}  // namespace

// The encoder of one stream, from the first wanting sink to the last one gone or the run's end.
struct EncodedStream::Session {
  EncodedStreamFormat format;
  SampleConverter converter;
  std::unique_ptr<StreamEncoder> encoder;
  int titleSerial = -1;     // the title the sinks were told last
  int partSerial = -1;      // the title the encoder's part began with
  int settingsSerial = -1;  // the settings the encoder was opened with
  QByteArray head;          // of the part under way, for a format whose parts have one
};

EncodedStream::EncodedStream(EncoderFactory factory, const char* threadName)
    : factory_(std::move(factory)), threadName_(threadName) {
  if (!factory_) {
    factory_ = [] { return std::make_unique<Mp3StreamEncoder>(); };
  }
}

EncodedStream::~EncodedStream() {
  End();
}

void EncodedStream::SetSettings(const Settings& settings) {
  std::lock_guard lock(settingsMutex_);
  if (settings.kbps == settings_.kbps && settings.sampleRate == settings_.sampleRate &&
      settings.channels == settings_.channels) {
    return;
  }
  settings_ = settings;
  settingsSerial_.fetch_add(1, std::memory_order_release);
}

EncodedStream::Settings EncodedStream::CurrentSettings() const {
  std::lock_guard lock(settingsMutex_);
  return settings_;
}

void EncodedStream::Attach(EncodedStreamSink& sink) {
  std::lock_guard lock(sinksMutex_);
  if (std::none_of(sinks_.begin(), sinks_.end(), [&](const Entry& e) { return e.sink == &sink; })) {
    sinks_.push_back({&sink, false});
  }
}

void EncodedStream::Detach(EncodedStreamSink& sink) {
  std::lock_guard lock(sinksMutex_);
  std::erase_if(sinks_, [&](const Entry& e) { return e.sink == &sink; });
}

void EncodedStream::SetTitle(const QString& title) {
  {
    std::lock_guard lock(titleMutex_);
    title_ = title;
  }
  titleSerial_.fetch_add(1, std::memory_order_release);
}

bool EncodedStream::AnyWanted() const {
  return std::any_of(sinks_.begin(), sinks_.end(), [](const Entry& e) { return e.sink->Wanted(); });
}

void EncodedStream::Begin(AudioFormat format, bool waitForRoom) {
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
  thread_.Start(threadName_, [this] { Work(); });
}

void EncodedStream::Push(const float* interleaved, int frames) {
  if (!ring_ || frames <= 0 || !wanted_.load(std::memory_order_relaxed)) {
    return;
  }
  const size_t count = size_t(frames) * size_t(format_.channels);
  if (waitForRoom_) {
    while (ring_->Capacity() - ring_->Available() < count && wanted_.load()) {
      wake_.notify_one();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const size_t taken = ring_->Push(interleaved, count);
  if (taken < count) {
    overrun_.fetch_add(static_cast<long long>((count - taken) / size_t(format_.channels)),
                       std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void EncodedStream::End() {
  if (!thread_.Started()) {
    return;
  }
  {
    std::lock_guard lock(wakeMutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.Join();
  ring_.reset();
  wanted_ = false;
}

void EncodedStream::Dispatch(Session& session, const QByteArray& frames) {
  std::lock_guard lock(sinksMutex_);
  const int serial = titleSerial_.load(std::memory_order_acquire);
  QString title;
  const bool newTitle = serial != session.titleSerial;
  {
    std::lock_guard titleLock(titleMutex_);
    title = title_;
  }
  for (Entry& e : sinks_) {
    if (!e.started) {
      e.sink->StartStream(session.format);
      e.started = true;
      if (!session.head.isEmpty()) {
        e.sink->Headers(session.head);
      }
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

void EncodedStream::BeginPart(Session& session, const QString& title) {
  QByteArray tail;
  QByteArray head = session.encoder->BeginPart(title, tail);
  if (head.isEmpty()) {
    return;  // the titles go beside the stream
  }
  if (!tail.isEmpty()) {
    Dispatch(session, tail);
  }
  session.head = std::move(head);
  std::lock_guard lock(sinksMutex_);
  for (Entry& e : sinks_) {
    if (e.started) {  // the others get the head as they start
      e.sink->Headers(session.head);
    }
  }
}

void EncodedStream::Stop(Session& session) {
  QByteArray frames;
  session.encoder->Flush(frames);
  encoded_.fetch_add(session.encoder->LastCount(), std::memory_order_relaxed);
  Dispatch(session, frames);
  EndSinks();
}

void EncodedStream::EndSinks() {
  std::lock_guard lock(sinksMutex_);
  for (Entry& e : sinks_) {
    if (e.started) {
      e.sink->EndStream();
      e.started = false;
    }
  }
}

bool EncodedStream::Open(Session& session) {
  session.settingsSerial = settingsSerial_.load(std::memory_order_acquire);
  const Settings s = CurrentSettings();
  session.encoder = factory_();
  const int rate = session.encoder->InputRate(s.sampleRate);
  const EncodedStreamFormat was = session.format;
  session.format = {s.kbps, rate, s.channels};
  Result r = Result::Ok();
  // A renewal at the same rate keeps the converter, and with it the samples it holds.
  if (was.sampleRate != rate || was.channels != s.channels) {
    r = session.converter.Open(format_, {rate, s.channels});
  }
  if (r) {
    r = session.encoder->Open(rate, s.channels, s.kbps);
  }
  if (!r) {
    qCWarning(lcEncodedStream) << "cannot start:" << r.error();
  }
  return r.ok();
}

bool EncodedStream::Renew(Session& session) {
  QByteArray rest;
  session.encoder->Flush(rest);
  encoded_.fetch_add(session.encoder->LastCount(), std::memory_order_relaxed);
  if (!rest.isEmpty()) {
    Dispatch(session, rest);
  }
  if (!Open(session)) {
    EndSinks();
    return false;
  }
  session.partSerial = -1;  // a part, with its head, for the new encoder
  return true;
}

void EncodedStream::Work() {
  std::unique_ptr<Session> session;  // while the encoder runs
  const size_t channels = size_t(format_.channels);
  std::vector<float> chunk(size_t(kChunkFrames) * channels);
  std::vector<float> converted;
  QByteArray whole;
  for (;;) {
    {
      std::unique_lock lock(wakeMutex_);
      wake_.wait_for(lock, kPass,
                     [&] { return ending_.load() || ring_->Available() >= chunk.size(); });
    }
    const bool ending = ending_.load();
    bool wanted = false;
    {
      std::lock_guard lock(sinksMutex_);
      wanted = !ending && AnyWanted();
    }
    wanted_.store(wanted, std::memory_order_relaxed);
    if (wanted && !session) {
      session = std::make_unique<Session>();
      if (!Open(*session)) {
        // A format the codec refuses will not change within the run.
        wanted_ = false;
        return;
      }
    }
    if (session && session->settingsSerial != settingsSerial_.load(std::memory_order_acquire) &&
        !Renew(*session)) {
      wanted_ = false;  // told: the stream ends until the next run
      return;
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
      if (const int serial = titleSerial_.load(std::memory_order_acquire);
          serial != session->partSerial) {
        session->partSerial = serial;
        QString title;
        {
          std::lock_guard titleLock(titleMutex_);
          title = title_;
        }
        BeginPart(*session, title);
      }
      const int n = session->converter.Convert(chunk.data(), int(got / channels), converted);
      whole.clear();
      if (Result r = session->encoder->Encode(converted.data(), n, whole); !r) {
        qCWarning(lcEncodedStream) << r.error();
        continue;
      }
      if (!whole.isEmpty()) {
        encoded_.fetch_add(session->encoder->LastCount(), std::memory_order_relaxed);
        Dispatch(*session, whole);
      }
    }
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
