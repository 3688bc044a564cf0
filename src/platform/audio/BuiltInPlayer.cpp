/*
 * Plays one source at a time on a worker thread. Run copies the settings and starts Play, which
 * reads, meters, swaps, scales and writes one block after another. Control goes in through atomics
 * that Play tests between blocks, and results come back as closures that Post queues to the
 * player's own thread. generation_ is touched on that thread alone and ties a closure to its run,
 * so raising it voids whatever an older run still has queued.
 */
#include "platform/audio/BuiltInPlayer.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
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

BuiltInPlayer::BuiltInPlayer(QObject* parent) : QObject(parent), factory_(DefaultFactory()) {}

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
}

void BuiltInPlayer::Run(const PlayerSource& source) {
  Stop();
  const int generation = ++generation_;
  location_ = source.location;
  // A copy, so the public settings may change during the run without racing with the thread.
  RunSettings run{source, Playback, std::max(SpeedFactor, 1), Reading, factory_};
  // Join leaves stop_ true; it must be cleared before the thread starts, or Play would leave its
  // loop at once.
  stop_ = false;
  paused_ = false;
  running_ = true;
  thread_ = std::thread([this, run, generation] { Play(run, generation); });
}

void BuiltInPlayer::Stop() {
  ++generation_;  // what the run still reports is stale from here
  Join();
}

void BuiltInPlayer::Join() {
  {
    // Setting stop_ under the lock keeps it from falling between Play's test of the wait condition
    // and its sleep. The wake-up would then be lost and join would wait forever.
    std::lock_guard lock(pauseMutex_);
    stop_ = true;
  }
  pauseWake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
  running_ = false;
  paused_ = false;
}

// Needs no lock or wake-up, since nobody waits for a pause to begin; Play sees it before its next
// block.
void BuiltInPlayer::Pause() {
  if (running_) {
    paused_ = true;
  }
}

void BuiltInPlayer::Resume() {
  {
    std::lock_guard lock(pauseMutex_);
    paused_ = false;
  }
  pauseWake_.notify_all();
}

// The generation is compared on delivery, not here, because Stop may run while the report is still
// queued.
void BuiltInPlayer::Post(int generation, std::function<void()> report) {
  QMetaObject::invokeMethod(
      this,
      [this, generation, report = std::move(report)] {
        if (generation == generation_) {
          report();
        }
      },
      Qt::QueuedConnection);
}

void BuiltInPlayer::Play(const RunSettings& run, int generation) {
  const auto fail = [&](const QString& message) {
    qCDebug(lcPlayer) << "cannot play" << message;
    // running_ falls before the signals, so a slot that asks Running() gets false.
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
  // The samples stay as they are and only the device rate rises: a 44100 Hz file at factor 2 opens
  // the device at 88200 Hz and lasts half as long.
  const Result ready = output->Open({format.sampleRate * run.speedFactor, format.channels});
  if (!ready) {
    fail(ready.error());
    return;
  }
  const size_t channels = size_t(format.channels);
  // 44100 Hz gives blocks of 4410 frames; the lower bound keeps a rate under 10 from giving an
  // empty block.
  const int block = std::max(format.sampleRate / kBlocksPerSecond, 1);
  std::vector<float> samples(size_t(block) * channels);
  // A stream gathers its buffering time before the device starts.
  std::vector<float> held;
  // Counted in samples, not frames: 2 s of 44100 Hz stereo is 176400. A file gets 0 and so is
  // never held back.
  size_t toHold = source.stream ? size_t(std::max(run.reading.bufferingSeconds, 0)) *
                                      size_t(format.sampleRate) * channels
                                : 0;
  long long position = 0;  // frames since the file last started
  bool emptyPass = true;   // nothing was read since the last start (a file that loops empty)
  while (!stop_) {
    if (paused_) {
      std::unique_lock lock(pauseMutex_);
      // The condition includes stop_ so that a paused run can be stopped; continue then leads back
      // to the loop's own test.
      pauseWake_.wait(lock, [this] { return !paused_ || stop_; });
      continue;
    }
    const int got = decoder.Read(samples.data(), block);
    if (got <= 0) {
      // open() comes last, so the file is reopened only when it shall loop. emptyPass ends a loop
      // over a file without audio, which would otherwise reopen it endlessly.
      if (stop_ || !source.loop || source.stream || emptyPass || !open()) {
        break;
      }
      position = 0;
      emptyPass = true;
      continue;
    }
    emptyPass = false;
    const size_t count = size_t(got) * channels;
    // Measured before the gain, so the meter shows the source's level whatever the volume.
    const int level = LevelMeter::Level(samples.data(), count);
    if (source.swapChannels) {
      ChannelSwap::Swap(samples.data(), count * sizeof(float), 32, format.channels);
    }
    const float gain = Gain(volume_);
    if (gain != 1.0f) {
      std::transform(samples.begin(), samples.begin() + ptrdiff_t(count), samples.begin(),
                     [gain](float s) { return s * gain; });
    }
    // Whole blocks are gathered, so held may pass the target by part of a block. Setting toHold to
    // 0 then sends later blocks straight to the device.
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
    // Divided by the file's rate, not the device's, so the speed factor does not distort the
    // position.
    const double seconds = double(position) / format.sampleRate;
    Post(generation, [this, level, seconds] {
      emit Level(level);
      emit Progress(seconds);
    });
  }
  if (!held.empty() && !stop_) {
    output->Write(held.data(), int(held.size() / channels));  // a stream shorter than its buffering
  }
  output->Close();
  const bool stopped = stop_;
  Post(generation, [this, stopped] {
    emit Level(0);
    if (!stopped) {
      running_ = false;
      emit Finished();
    }
  });
}

}  // namespace tw
