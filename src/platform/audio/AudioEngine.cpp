#include "platform/audio/AudioEngine.h"

#include <QLoggingCategory>
#include <vector>

#include "platform/audio/LevelMeter.h"
#include "platform/audio/NullCapture.h"
#include "platform/audio/TrackGain.h"
#include "platform/audio/TruePeakLimiter.h"
#include "platform/audio/WmaEncoder.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEngine, "tw.audio.engine")

namespace tw {

AudioEngine::AudioEngine(PlayerList& list, QObject* parent) : QObject(parent), source_(list) {
  source_.SetLoudness(&loudness_);
}

AudioEngine::~AudioEngine() {
  Stop();
  thread_.Join();
}

Result AudioEngine::Start(const EngineSettings& settings, AsfStreamSink& sink,
                          std::unique_ptr<CaptureSource> capture) {
  if (running_) {
    return Result::Fail(u"Component is Busy"_s);
  }
  thread_.Join();  // a run that ended; its Finished is on its way
  if (!capture) {
    capture = std::make_unique<NullCapture>();
  }
  running_ = true;
  stop_ = false;
  titleChanged_ = false;  // a title of the last run's is none of this one's
  thread_.Start("tw-engine",
                [this, settings, sink = &sink, capture = std::move(capture)]() mutable {
                  Run(settings, sink, std::move(capture));
                });
  return Result::Ok();
}

void AudioEngine::Stop() {
  {
    std::lock_guard lock(waitMutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void AudioEngine::SetTitle(const QString& title) {
  {
    std::lock_guard lock(titleMutex_);
    title_ = title;
  }
  titleChanged_.store(true, std::memory_order_release);
}

void AudioEngine::Post(std::function<void()> fn) {
  back_.Post(std::move(fn));
}

bool AudioEngine::WaitUntil(std::chrono::steady_clock::time_point at) {
  std::unique_lock lock(waitMutex_);
  wake_.wait_until(lock, at, [this] { return stop_.load(); });
  return !stop_;
}

Result AudioEngine::Stream(const EngineSettings& settings, AsfStreamSink& sink,
                           std::unique_ptr<CaptureSource>& capture, QString& failedPath) {
  const AudioFormat format = source_.Format();
  const auto chosen = WmaFormatTable::Choose(format, settings.encoder);
  if (!chosen) {
    return Result::Fail(QString::fromUtf16(WmaEncoder::kInitFailed));
  }
  StreamAttributes attributes = settings.attributes;  // its Track follows the title on air
  auto encoder = std::make_unique<WmaEncoder>();
  if (Result r = encoder->Open(format, *chosen, attributes, sink); !r) {
    return r;
  }
  if (Result r = capture->Open(format); !r) {
    // The stream goes on without a microphone rather than not at all.
    qCWarning(lcEngine) << "capture:" << r.error();
    capture = std::make_unique<NullCapture>();
    capture->Open(format);
  }
  // The other encodings run beside the WMA one for the whole stream (a thread each); they end
  // with the stream, on every way out.
  encodings_.Begin(format, !settings.paced);
  struct EncodingsEnd {
    EncodedStreams& encodings;
    ~EncodingsEnd() { encodings.End(); }
  } encodingsEnd{encodings_};
  program_.Begin(format);
  const int block = std::max(format.sampleRate / kBlocksPerSecond, 1);
  const size_t samples = size_t(block) * size_t(format.channels);
  const long long sessionFrames = settings.sessionSeconds * format.sampleRate;
  std::vector<float> music(samples), mic(samples), mix(samples);
  // Holds the program's true peak where a boost would take it past the ceiling on the output
  // (before the mixer halves it). It joins the run the first time normalisation is on and
  // then stays, so turning normalisation off never cuts its look-ahead out of the sound; a
  // run without normalisation never touches the samples.
  TruePeakLimiter limiter;
  auto start = std::chrono::steady_clock::now();  // moved on after a stall, see below
  long long produced = 0;                         // frames since the start
  long long inSession = 0;                        // frames of the encoder session
  long long nextProgress = 0;
  Result result = Result::Ok();
  silence_.Reset();
  while (!stop_) {
    const int n = program_.Read(source_, music.data(), block);
    if (n < 0) {
      result = Result::Fail(source_.Error());
      failedPath = source_.ErrorPath();
      break;
    }
    if (n == 0) {
      break;  // the list has ended
    }
    const size_t count = size_t(n) * size_t(format.channels);
    if (!limiter.Begun() && loudness_.Target()) {
      limiter.Begin(format, TrackGain::kCeilingDbtp + RealTimeMixer::kInputShareDb);
    }
    limiter.Process(music.data(), n);
    capture->Read(mic.data(), n);
    if (metering_.load(std::memory_order_relaxed)) {
      const int musicLevel = LevelMeter::Level(music.data(), count);
      const int micLevel = LevelMeter::Level(mic.data(), count);
      Post([this, musicLevel, micLevel] {
        emit PlaylistLevel(musicLevel);
        emit MicrophoneLevel(micLevel);
      });
    }
    mixer_.Mix(mic.data(), music.data(), mix.data(), count);
    if (program_.Live()) {
      silence_.Reset();  // a live show's silence is the live input's to judge, not a track's
    } else if (silence_.Feed(mix.data(), count, n, format.sampleRate, mixer_.Volume1() == 0)) {
      Post([this] { emit DeadAir(); });
    }
    if (settings.mixTap) {
      settings.mixTap(mix.data(), n);
    }
    encodings_.Push(mix.data(), n);  // lock-free, and nothing at all for one nobody wants
    if (inSession >= sessionFrames) {
      // A new session before the packets' 32-bit millisecond clock runs out.
      result = encoder->Finish();
      encoder = std::make_unique<WmaEncoder>();
      if (result) {
        result = encoder->Open(format, *chosen, attributes, sink);
      }
      if (!result) {
        return result;
      }
      inSession = 0;
    }
    if (titleChanged_.exchange(false, std::memory_order_acq_rel)) {
      {
        std::lock_guard lock(titleMutex_);
        attributes.track = title_;
      }
      if (Result r = encoder->Retitle(attributes.track); !r) {
        qCWarning(lcEngine) << "title:" << r.error();  // the listeners keep the last title
      }
    }
    if (result = encoder->Write(mix.data(), n); !result) {
      break;
    }
    if (produced >= nextProgress) {
      Post([this] { emit Progress(); });
      nextProgress += format.sampleRate;
    }
    produced += n;
    inSession += n;
    if (settings.paced) {
      const auto due = start + std::chrono::microseconds(produced * 1000000 / format.sampleRate);
      const auto late = std::chrono::steady_clock::now() - due;
      if (late > kMaxLag) {
        // After a stall (a slow disk, a suspended machine) the radio goes on from now, as a
        // live source does; catching up would send the missed audio in one burst.
        start += late;
      } else if (!WaitUntil(due)) {
        break;
      }
    }
  }
  Result finished = encoder->Finish();
  return result ? finished : result;
}

void AudioEngine::Run(const EngineSettings& settings, AsfStreamSink* sink,
                      std::unique_ptr<CaptureSource> capture) {
  auto fail = [this](const QString& message, const QString& path) {
    Post([this, message, path] {
      failedPath_ = path;
      emit ThreadError(message);
    });
  };
  source_.SetItemChanged([this](int index) {
    Post([this, index, path = source_.CurrentPath()] {
      currentPath_ = path;
      emit PlayItemChanged(index);
    });
  });
  source_.SetTrackFailed([this](const QString& path, const QString& message) {
    Post([this, path, message] { emit TrackFailed(path, message); });
  });

  QString failedPath;
  if (Result r = source_.Start(); !r) {
    fail(r.error(), source_.ErrorPath());
  } else if (Result r = Stream(settings, *sink, capture, failedPath); !r) {
    // A failure of the encoder or the sink is about the file on air.
    fail(r.error(), failedPath.isEmpty() ? source_.CurrentPath() : failedPath);
  }
  capture->Close();
  program_.End();
  source_.Stop();
  source_.SetItemChanged({});
  source_.SetTrackFailed({});
  Post([this] {
    thread_.Join();
    running_ = false;
    emit Finished();
  });
}

}  // namespace tw
