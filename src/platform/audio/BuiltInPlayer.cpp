#include "platform/audio/BuiltInPlayer.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/ChannelSwap.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/StreamUrl.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPlayer, "tw.audio.player", QtInfoMsg)

namespace tw {
namespace {

constexpr int kBlocksPerSecond = 10;  // 100 ms per block and level report
// How often the main thread looks at how far the device has played: well inside the 100 ms
// within which a meter should follow the sound.
constexpr int kHeardPollMs = 20;
// Blocks given to the device and not yet heard: a device buffer of a few seconds holds some
// tens; more means the device stopped playing, and the oldest are dropped.
constexpr size_t kMaxPendingBlocks = 600;

// A function-local static is built at first use, so the default is ready however early it is asked
// for. The reference lets the setter replace it in place.
BuiltInPlayer::OutputFactory& DefaultFactory() {
  static BuiltInPlayer::OutputFactory factory = &PortAudioPlayback::Create;
  return factory;
}

float Gain(int hundredthsDb) {
  return float(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

// What one run shares between its thread and the main thread.
struct BuiltInPlayer::Heard {
  struct Block {
    long long endFrame;  // frames given to the device up to the end of this block
    int level;
    double seconds;
  };
  std::shared_ptr<PlayoutControl> control = std::make_shared<PlayoutControl>();
  std::mutex mutex;
  std::deque<Block> blocks;  // guarded by mutex
};

BuiltInPlayer::BuiltInPlayer(QObject* parent)
    : QObject(parent), factory_(DefaultFactory()), heardTimer_(new QTimer(this)) {
  heardTimer_->setInterval(kHeardPollMs);
  connect(heardTimer_, &QTimer::timeout, this, &BuiltInPlayer::EmitHeard);
}

void BuiltInPlayer::SetDefaultOutputFactory(OutputFactory factory) {
  DefaultFactory() = std::move(factory);
}

// Destroying a joinable std::thread ends the program, so the thread is joined first. The
// generation need not rise: Qt drops calls still queued for a destroyed object.
BuiltInPlayer::~BuiltInPlayer() {
  Join();
}

void BuiltInPlayer::SetVolume(int hundredthsDb) {
  volume_ = std::clamp(hundredthsDb, kMinVolume, kMaxVolume);
  if (heard_) {
    heard_->control->gain = Gain(volume_);
  }
}

void BuiltInPlayer::EmitHeard() {
  if (!heard_) {
    return;
  }
  const long long played = heard_->control->played.load();
  std::vector<Heard::Block> due;
  {
    std::lock_guard lock(heard_->mutex);
    while (!heard_->blocks.empty() && heard_->blocks.front().endFrame <= played) {
      due.push_back(heard_->blocks.front());
      heard_->blocks.pop_front();
    }
  }
  // Paused, the meter stays dark, though the last blocks before the pause come in now.
  const bool paused = heard_->control->paused.load();
  for (const Heard::Block& block : due) {
    emit Level(paused ? 0 : block.level);
    emit Progress(block.seconds);
  }
}

void BuiltInPlayer::Run(const PlayerSource& source) {
  Stop();
  const int generation = ++generation_;
  location_ = source.location;
  RunSettings run{source, Playback, std::max(SpeedFactor, 1), Reading, factory_};
  stop_ = false;
  paused_ = false;
  running_ = true;
  heard_ = std::make_shared<Heard>();
  heard_->control->gain = Gain(volume_);
  heardTimer_->start();
  thread_.Start("tw-player",
                [this, run, generation, heard = heard_] { Play(run, generation, heard); });
}

void BuiltInPlayer::Stop() {
  ++generation_;  // what the run still reports is stale from here
  Join();
}

void BuiltInPlayer::Join() {
  {
    std::lock_guard lock(pauseMutex_);
    stop_ = true;
  }
  pauseWake_.notify_all();
  thread_.Join();
  running_ = false;
  paused_ = false;
  heard_.reset();
  if (heardTimer_ != nullptr) {
    heardTimer_->stop();
  }
}

void BuiltInPlayer::Pause() {
  if (running_) {
    paused_ = true;
    if (heard_) {
      heard_->control->paused = true;  // the device goes silent with its next period
      emit Level(0);
    }
  }
}

void BuiltInPlayer::Resume() {
  {
    std::lock_guard lock(pauseMutex_);
    paused_ = false;
  }
  if (heard_) {
    heard_->control->paused = false;
  }
  pauseWake_.notify_all();
}

void BuiltInPlayer::Post(int generation, std::function<void()> report) {
  back_.Post([this, generation, report = std::move(report)] {
    if (generation == generation_) {
      report();
    }
  });
}

void BuiltInPlayer::Play(const RunSettings& run, int generation, std::shared_ptr<Heard> heard) {
  const auto fail = [&](const QString& message) {
    qCDebug(lcPlayer) << "cannot play" << message;
    Post(generation, [this, message] {
      running_ = false;
      emit Failed(message);
      emit Finished();
    });
  };
  AudioDecoder decoder;
  const PlayerSource& source = run.source;
  const auto open = [&] {
    return source.stream
               ? decoder.OpenStream(StreamUrl::ForReader(source.location), source.channels,
                                    std::chrono::milliseconds(std::max(run.reading.maxWaitMs, 1)),
                                    &stop_)
               : decoder.Open(source.location, source.channels);
  };
  if (Result opened = open(); !opened) {
    fail(opened.error());
    return;
  }
  const AudioFormat format = decoder.Format();
  std::unique_ptr<PlaybackOutput> output = run.factory(run.playback);
  output->Attach(heard->control);
  const Result ready = output->Open({format.sampleRate * run.speedFactor, format.channels});
  if (!ready) {
    fail(ready.error());
    return;
  }
  const size_t channels = size_t(format.channels);
  const int block = std::max(format.sampleRate / kBlocksPerSecond, 1);
  std::vector<float> samples(size_t(block) * channels);
  // A stream gathers its buffering time before the device starts.
  std::vector<float> held;
  size_t toHold = source.stream ? size_t(std::max(run.reading.bufferingSeconds, 0)) *
                                      size_t(format.sampleRate) * channels
                                : 0;
  long long position = 0;  // frames since the file last started
  long long given = 0;     // frames read for the device since the run began
  bool emptyPass = true;   // nothing was read since the last start (a file that loops empty)
  while (!stop_) {
    if (paused_) {
      std::unique_lock lock(pauseMutex_);
      pauseWake_.wait(lock, [this] { return !paused_ || stop_; });
      continue;
    }
    const int got = decoder.Read(samples.data(), block);
    if (got <= 0) {
      if (stop_ || !source.loop || source.stream || emptyPass || !open()) {
        break;
      }
      position = 0;
      emptyPass = true;
      continue;
    }
    emptyPass = false;
    const size_t count = size_t(got) * channels;
    const int level = LevelMeter::Level(samples.data(), count);
    if (source.swapChannels) {
      ChannelSwap::Swap(samples.data(), count * sizeof(float), 32, format.channels);
    }
    if (held.size() < toHold) {
      held.insert(held.end(), samples.begin(), samples.begin() + ptrdiff_t(count));
      if (held.size() >= toHold) {
        output->Write(held.data(), int(held.size() / channels));
        held.clear();
        toHold = 0;
      }
    } else {
      output->Write(samples.data(), got);
    }
    position += got;
    given += got;
    {
      std::lock_guard lock(heard->mutex);
      if (heard->blocks.size() >= kMaxPendingBlocks) {
        heard->blocks.pop_front();
      }
      heard->blocks.push_back({given, level, double(position) / format.sampleRate});
    }
  }
  if (!held.empty() && !stop_) {
    output->Write(held.data(), int(held.size() / channels));  // a stream shorter than its buffering
  }
  output->Close();
  const bool stopped = stop_;
  Post(generation, [this, stopped] {
    EmitHeard();  // the blocks the device played before it closed
    heardTimer_->stop();
    emit Level(0);
    if (!stopped) {
      running_ = false;
      emit Finished();
    }
  });
}

}  // namespace tw
