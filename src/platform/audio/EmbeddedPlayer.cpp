/*
 * Plays files and network streams through one libmpv handle, which the first Play creates and
 * later ones reuse. Commands go straight to the handle, while its news comes back through a wakeup
 * callback that only signals events_; ReadEvents then drains the queue and emits the signals.
 * Position and level are polled by a timer in Report, which runs from Play or Resume until nothing
 * is loaded. An empty url_ marks that nothing is meant to play, and the window and volume are kept
 * in members so that Init can apply them to a new handle.
 */
#include "platform/audio/EmbeddedPlayer.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/audio/LevelMeter.h"
#include "platform/audio/StreamUrl.h"
#include "platform/system/LocalPath.h"

extern "C" {
#include <mpv/client.h>
}

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMedia, "tw.audio.media", QtInfoMsg)

namespace tw {
namespace {

// libmpv's driver names for sound and picture; an empty one leaves the choice to libmpv, because
// Init skips empty options.
struct Outputs {
  QString audio;
  QString video;
};

// Returned by reference so that SetDefaultOutputs can write to it; a player copies the values when
// constructed, so a later change does not reach it.
Outputs& DefaultOutputs() {
  static Outputs outputs;
  return outputs;
}

QString MpvError(int code) {
  return QString::fromUtf8(mpv_error_string(code));
}

// The meter: a filter that measures each block's peak on its way to the output and leaves the
// sound as it is; its label names it among the filters' reports.
constexpr const char* kMeterFilter = "@twmeter:lavfi=[astats=metadata=1:reset=1]";
// Ends in the label given in kMeterFilter; the two must change together or no level is found.
constexpr const char* kMeterReport = "af-metadata/twmeter";
constexpr const char* kPeakKey = "lavfi.astats.Overall.Peak_level";
// How often the position and the level are read: well inside the 100 ms within which a
// meter should follow the sound.
constexpr int kReportMs = 40;
// The output's own buffer, kept short so the measured block is the one heard.
constexpr const char* kAudioBufferSeconds = "0.05";

// The peak in the meter's latest report, or nothing.
std::optional<double> MeterPeak(mpv_handle* handle) {
  // Once the read succeeds the node's contents belong to this function, so every path from there
  // must reach the free below.
  mpv_node node{};
  if (mpv_get_property(handle, kMeterReport, MPV_FORMAT_NODE, &node) < 0) {
    return std::nullopt;
  }
  std::optional<double> peak;
  if (node.format == MPV_FORMAT_NODE_MAP && node.u.list != nullptr) {
    for (int i = 0; i < node.u.list->num; ++i) {
      const mpv_node& value = node.u.list->values[i];
      // The filter reports numbers as text: "-12.5" becomes -12.5, and text that is no number
      // leaves the peak unset.
      if (std::strcmp(node.u.list->keys[i], kPeakKey) == 0 && value.format == MPV_FORMAT_STRING) {
        bool ok = false;
        const double db = QByteArray(value.u.string).toDouble(&ok);
        if (ok) {
          peak = db;
        }
      }
    }
  }
  mpv_free_node_contents(&node);
  return peak;
}

}  // namespace

void EmbeddedPlayer::Destroyer::operator()(mpv_handle* handle) const {
  mpv_terminate_destroy(handle);
}

EmbeddedPlayer::EmbeddedPlayer(QObject* parent)
    : QObject(parent),
      audioOutput_(DefaultOutputs().audio),
      videoOutput_(DefaultOutputs().video),
      reportTimer_(new QTimer(this)) {
  reportTimer_->setInterval(kReportMs);
  connect(reportTimer_, &QTimer::timeout, this, &EmbeddedPlayer::Report);
}

void EmbeddedPlayer::SetDefaultOutputs(const QString& audio, const QString& video) {
  DefaultOutputs() = {audio, video};
}

EmbeddedPlayer::~EmbeddedPlayer() {
  if (mpv_) {
    // The callback holds a bare pointer to this player and comes from libmpv's threads, so it is
    // detached before the members are destroyed.
    mpv_set_wakeup_callback(mpv_.get(), nullptr, nullptr);
  }
}

// Zero means no window and turns the video track off. Before the handle exists the id is only
// stored.
void EmbeddedPlayer::SetVideoWindow(quint64 windowId) {
  window_ = windowId;
  if (!mpv_) {
    return;
  }
  int64_t wid = int64_t(windowId);
  mpv_set_property(mpv_.get(), "wid", MPV_FORMAT_INT64, &wid);
  mpv_set_property_string(mpv_.get(), "vid", windowId != 0 ? "auto" : "no");
}

// Does nothing once a handle exists. A failed start leaves mpv_ empty, so the next Play tries
// again.
Result EmbeddedPlayer::Init() {
  if (mpv_) {
    return Result::Ok();
  }
  mpv_handle* handle = mpv_create();
  if (handle == nullptr) {
    return Result::Fail(u"The media player cannot start"_s);
  }
  mpv_.reset(handle);
  const auto option = [handle](const char* name, const QString& value) {
    if (!value.isEmpty()) {
      mpv_set_option_string(handle, name, value.toUtf8().constData());
    }
  };
  option("ao", audioOutput_);
  option("vo", videoOutput_);
  // Keeps the core alive with no file loaded, so the same handle can take another file after a
  // stop or a file's end.
  option("idle", u"yes"_s);
  option("terminal", u"no"_s);
  option("input-default-bindings", u"no"_s);
  option("input-vo-keyboard", u"no"_s);
  option("osc", u"no"_s);
  option("force-window", u"no"_s);
  mpv_set_option_string(handle, "af", kMeterFilter);
  mpv_set_option_string(handle, "audio-buffer", kAudioBufferSeconds);
  if (window_ != 0) {
    int64_t wid = int64_t(window_);
    mpv_set_option(handle, "wid", MPV_FORMAT_INT64, &wid);
  } else {
    option("vid", u"no"_s);  // no window: audio only
  }
  double volume = volume_;
  mpv_set_option(handle, "volume", MPV_FORMAT_DOUBLE, &volume);
  const int rc = mpv_initialize(handle);
  if (rc < 0) {
    mpv_.reset();
    return Result::Fail(u"The media player cannot start: "_s + MpvError(rc));
  }
  // From here on, changes of these two properties arrive as events, which ReadEvents turns into
  // StateChanged.
  mpv_observe_property(handle, 0, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(handle, 0, "idle-active", MPV_FORMAT_FLAG);
  // Runs on a libmpv thread, where calling back into the client API is not allowed, so it does no
  // more than wake.
  mpv_set_wakeup_callback(
      handle, [](void* self) { static_cast<EmbeddedPlayer*>(self)->events_.Wake(); }, this);
  return Result::Ok();
}

void EmbeddedPlayer::ReadEvents() {
  while (mpv_) {
    // A timeout of 0 never waits. The loop must run until the queue is empty, since one wakeup can
    // stand for several events.
    const mpv_event* event = mpv_wait_event(mpv_.get(), 0);
    if (event->event_id == MPV_EVENT_NONE) {
      break;
    }
    if (event->event_id == MPV_EVENT_END_FILE) {
      const auto* end = static_cast<const mpv_event_end_file*>(event->data);
      // A file also ends by finishing, by a stop or by being replaced; only an error is reported
      // as Failed, ahead of StateChanged.
      if (end != nullptr && end->reason == MPV_END_FILE_REASON_ERROR) {
        const QString message = MpvError(end->error);
        qCDebug(lcMedia) << "cannot play" << url_ << message;
        emit Failed(message);
      }
    }
    if (event->event_id == MPV_EVENT_PROPERTY_CHANGE || event->event_id == MPV_EVENT_END_FILE) {
      emit StateChanged();
    }
  }
}

// Success means only that libmpv accepted the command. Loading goes on afterwards, and its failure
// arrives later as Failed.
Result EmbeddedPlayer::Play(const QString& url) {
  if (Result ready = Init(); !ready) {
    return ready;
  }
  url_ = url;
  // A file goes to the player with its own bytes (libmpv opens the name as given).
  const QByteArray target =
      url.startsWith(u'/') ? LocalPath::Encode(url) : StreamUrl::ForReader(url).toUtf8();
  const char* command[] = {"loadfile", target.constData(), "replace", nullptr};
  const int rc = mpv_command(mpv_.get(), command);
  if (rc < 0) {
    return Result::Fail(MpvError(rc));
  }
  // Pause belongs to the player and not to the file, so one left from the previous file would hold
  // the new one too.
  Resume();
  reportTimer_->start();
  return Result::Ok();
}

void EmbeddedPlayer::Report() {
  if (!mpv_ || url_.isEmpty() || Flag("idle-active")) {
    reportTimer_->stop();
    if (!reportedSilence_) {
      reportedSilence_ = true;
      emit Level(0);
    }
    return;
  }
  const bool paused = Flag("pause");
  // Stays 0 when the duration is unknown, as with a live stream.
  double length = 0;
  if (mpv_get_property(mpv_.get(), "duration", MPV_FORMAT_DOUBLE, &length) < 0) {
    length = 0;
  }
  double seconds = 0;
  if (mpv_get_property(mpv_.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0) {
    emit Progress(seconds, length);
  }
  // A paused filter receives no new blocks and its last report would linger, so the level is taken
  // as silent instead.
  const std::optional<double> peak = paused ? std::nullopt : MeterPeak(mpv_.get());
  const int level = peak ? LevelMeter::FromPeakDb(*peak) : 0;
  // Silence is reported once and not on every tick: levels 40, 0, 0, 25 are emitted as 40, 0, 25.
  if (level != 0 || !reportedSilence_) {
    reportedSilence_ = level == 0;
    emit Level(level);
  }
}

void EmbeddedPlayer::Stop() {
  // Cleared before Report is called, so that it takes its early exit at once, without depending on
  // libmpv having become idle.
  url_.clear();
  if (mpv_) {
    const char* command[] = {"stop", nullptr};
    mpv_command(mpv_.get(), command);
  }
  Report();  // the meter goes dark
}

void EmbeddedPlayer::Pause() {
  if (mpv_) {
    mpv_set_property_string(mpv_.get(), "pause", "yes");
  }
}

void EmbeddedPlayer::Resume() {
  if (mpv_) {
    mpv_set_property_string(mpv_.get(), "pause", "no");
    // With nothing to play the timer stays off.
    if (!url_.isEmpty()) {
      reportTimer_->start();
    }
  }
}

// A property that cannot be read counts as false, as does a missing handle.
bool EmbeddedPlayer::Flag(const char* property) const {
  int value = 0;
  return mpv_ && mpv_get_property(mpv_.get(), property, MPV_FORMAT_FLAG, &value) >= 0 && value != 0;
}

bool EmbeddedPlayer::IsPlaying() const {
  return mpv_ && !url_.isEmpty() && !Flag("idle-active") && !Flag("pause");
}

QString EmbeddedPlayer::PlayingPath() const {
  if (!mpv_) {
    return {};
  }
  // libmpv allocates this string, so it must be released with mpv_free once decoded.
  char* path = mpv_get_property_string(mpv_.get(), "path");
  if (path == nullptr) {
    return {};
  }
  const QString shown = LocalPath::Decode(path);
  mpv_free(path);
  return shown;
}

double EmbeddedPlayer::PositionSeconds() const {
  double seconds = 0;
  if (!mpv_ || mpv_get_property(mpv_.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0) {
    return 0;
  }
  return seconds;
}

void EmbeddedPlayer::SetVolume(int volume) {
  // Kept even without a handle, for Init to apply; a value of -5 becomes 0.
  volume_ = std::clamp(volume, 0, kMaxVolume);
  if (mpv_) {
    double value = volume_;
    mpv_set_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &value);
  }
}

}  // namespace tw
