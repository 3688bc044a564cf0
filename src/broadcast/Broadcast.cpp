/*
 * Joins the audio engine to the stream output and drives one run at a time. Run opens the port,
 * attaches the output's encoded sinks and starts the engine. Stop only asks the engine to end: its
 * Finished signal leads to EngineFinished, which detaches the sinks, stops the output and emits
 * Done. Progress, level, track and listener signals are passed straight on to this object's users.
 */
#include "broadcast/Broadcast.h"

#include "platform/audio/PortAudioCapture.h"
#include "platform/audio/WmaEncoder.h"

using namespace Qt::StringLiterals;

namespace tw {

Broadcast::Broadcast(PlayerList& list, StreamOutput& output, QObject* parent)
    : QObject(parent), output_(output), engine_(list) {
  captureFactory_ = [](const BroadcastSettings& s) {
    return std::make_unique<PortAudioCapture>(s.captureDevice, s.framesInBuffer, s.latencyMs);
  };
  connect(&engine_, &AudioEngine::Progress, this, &Broadcast::Progress);
  connect(&engine_, &AudioEngine::PlayItemChanged, this, &Broadcast::PlayItemChanged);
  connect(&engine_, &AudioEngine::PlaylistLevel, this, &Broadcast::PlaylistLevel);
  connect(&engine_, &AudioEngine::MicrophoneLevel, this, &Broadcast::MicrophoneLevel);
  connect(&engine_, &AudioEngine::ThreadError, this, &Broadcast::ThreadError);
  connect(&engine_, &AudioEngine::TrackFailed, this, &Broadcast::TrackFailed);
  connect(&engine_, &AudioEngine::DeadAir, this, &Broadcast::DeadAir);
  connect(&engine_, &AudioEngine::Finished, this, &Broadcast::EngineFinished);
  connect(&output_, &StreamOutput::ListenersChanged, this, &Broadcast::ListenersChanged);
  connect(&output_, &StreamOutput::ListenerConnected, this, &Broadcast::ListenerConnected);
  connect(&output_, &StreamOutput::ListenerDisconnected, this, &Broadcast::ListenerDisconnected);
  connect(&output_, &StreamOutput::Failed, this, [this](const QString& message) {
    // An output failure with no engine running is ignored. Otherwise only the engine is stopped
    // here, and EngineFinished does the rest.
    if (status_ == Status::Playing && engine_.Running()) {
      emit ThreadError(message);
      engine_.Stop();
    }
  });
}

Broadcast::~Broadcast() {
  // Disconnected first, so that an end signalled during the stop cannot enter EngineFinished and
  // emit Done from a dying object. The sinks are therefore detached here.
  disconnect(&engine_, nullptr, this, nullptr);
  engine_.Stop();
  DetachEncodings();
}

void Broadcast::DetachEncodings() {
  for (const StreamFormat f : kStreamFormats) {
    if (EncodedStreamSink* sink = output_.SinkOf(f)) {
      engine_.Encoding(f).Detach(*sink);
    }
  }
}

QStringList Broadcast::InstalledCodecs() {
  return WmaEncoder::InstalledCodecs();
}
QStringList Broadcast::CaptureDevices() {
  return PortAudioCapture::CaptureDevices();
}
QStringList Broadcast::PlaybackDevices() {
  return PortAudioCapture::PlaybackDevices();
}

Result Broadcast::Run() {
  if (status_ != Status::Idle) {
    return Result::Fail(u"Component is Busy"_s);
  }
  status_ = Status::Playing;
  const Result opened = output_.Start(settings_.port, settings_.maxClients);
  if (!opened) {
    // The run has begun and fails at once: the failure and the end come as events.
    failedStart_ = true;
    // Posted so that Run returns Ok before the events come. Until then the status stays Playing,
    // so a second Run is refused, and failedStart_ makes Stop do nothing, as no engine was
    // started.
    later_.Post([this, message = opened.error()] {
      emit ThreadError(message);
      status_ = Status::Idle;
      failedStart_ = false;
      emit Done();
    });
    return Result::Ok();
  }
  EngineSettings engine;
  engine.encoder = {settings_.bitrate, settings_.vbr, settings_.vbrQuality, settings_.lossless};
  engine.attributes = settings_.attributes;
  engine.attributes.year = QString::fromUtf16(kYear);
  engine.paced = realTime_;
  // The output's MP3, AAC and Opus listeners hear those encodings of this run's mix; each
  // runs while the output (or another consumer) wants it.
  for (const StreamFormat f : kStreamFormats) {
    if (EncodedStreamSink* sink = output_.SinkOf(f)) {
      engine_.Encoding(f).Attach(*sink);
    }
  }
  // On failure the steps above are undone in reverse and the error goes back to the caller; no
  // Done is emitted here, unlike after a port failure.
  if (Result r = engine_.Start(engine, output_.Sink(), captureFactory_(settings_)); !r) {
    DetachEncodings();
    output_.Stop();
    status_ = Status::Idle;
    return r;
  }
  return Result::Ok();
}

void Broadcast::Stop() {
  if (status_ != Status::Playing || failedStart_) {
    return;
  }
  engine_.Stop();
}

void Broadcast::EngineFinished() {
  DetachEncodings();
  output_.Stop();
  // Idle comes before Done, so a slot of Done may call Run again at once.
  status_ = Status::Idle;
  emit Done();
}

}  // namespace tw
