/*
 * Drives one libmpv handle, which Init creates at the first Play. Until then the outputs, window
 * and volume are only stored, for Init to hand over as options, while pausing and full screen do
 * nothing. Afterwards the window and volume also go straight to the library as properties. Events
 * travel the other way: libmpv's wake-up callback queues ReadEvents, which drains them on this
 * object's thread and emits the signals.
 */
#include "platform/audio/EmbeddedPlayer.h"

#include <QLoggingCategory>
#include <algorithm>
#include <clocale>

#include "platform/audio/StreamUrl.h"

extern "C" {
#include <mpv/client.h>
}

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMedia, "tw.audio.media", QtInfoMsg)

namespace tw {
namespace {

struct Outputs {
  QString audio;
  QString video;
};

Outputs& DefaultOutputs() {
  static Outputs outputs;
  return outputs;
}

QString MpvError(int code) {
  return QString::fromUtf8(mpv_error_string(code));
}

}  // namespace

// Shuts the player core down and waits for it, where a plain delete would not fit libmpv's opaque
// type.
void EmbeddedPlayer::Destroyer::operator()(mpv_handle* handle) const {
  mpv_terminate_destroy(handle);
}

EmbeddedPlayer::EmbeddedPlayer(QObject* parent)
    : QObject(parent), audioOutput_(DefaultOutputs().audio), videoOutput_(DefaultOutputs().video) {}

void EmbeddedPlayer::SetDefaultOutputs(const QString& audio, const QString& video) {
  DefaultOutputs() = {audio, video};
}

EmbeddedPlayer::~EmbeddedPlayer() {
  // The callback holds a bare pointer to this object, and the handle is destroyed only after this
  // body, so the callback is removed first.
  if (mpv_) {
    mpv_set_wakeup_callback(mpv_.get(), nullptr, nullptr);
  }
}

void EmbeddedPlayer::SetOutputs(const QString& audio, const QString& video) {
  audioOutput_ = audio;
  videoOutput_ = video;
}

void EmbeddedPlayer::SetVideoWindow(quint64 windowId) {
  window_ = windowId;
  if (!mpv_) {
    return;
  }
  int64_t wid = int64_t(windowId);
  mpv_set_property(mpv_.get(), "wid", MPV_FORMAT_INT64, &wid);
  // Without a window the video track is switched off too; otherwise libmpv could open a window of
  // its own for it.
  mpv_set_property_string(mpv_.get(), "vid", windowId != 0 ? "auto" : "no");
}

Result EmbeddedPlayer::Init() {
  if (mpv_) {
    return Result::Ok();
  }
  // libmpv refuses to start unless numbers are formatted the C way.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* handle = mpv_create();
  if (handle == nullptr) {
    return Result::Fail(u"The media player cannot start"_s);
  }
  // Owned from here on, so the failure path below can free it with a reset.
  mpv_.reset(handle);
  // An empty value is not passed on, which leaves libmpv's default in force.
  const auto option = [handle](const char* name, const QString& value) {
    if (!value.isEmpty()) {
      mpv_set_option_string(handle, name, value.toUtf8().constData());
    }
  };
  option("ao", audioOutput_);
  option("vo", videoOutput_);
  // Keeps the core waiting for the next loadfile when nothing is left to play, instead of
  // quitting.
  option("idle", u"yes"_s);
  option("terminal", u"no"_s);
  option("input-default-bindings", u"no"_s);
  option("input-vo-keyboard", u"no"_s);
  option("osc", u"no"_s);
  option("force-window", u"no"_s);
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
    // Init takes a set handle as ready, so a failed one must go; the next Play then tries again
    // from the start.
    mpv_.reset();
    return Result::Fail(u"The media player cannot start: "_s + MpvError(rc));
  }
  // These are the two properties IsPlaying reads. Observing them turns their changes into events,
  // and so into StateChanged.
  mpv_observe_property(handle, 0, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(handle, 0, "idle-active", MPV_FORMAT_FLAG);
  // libmpv may call this from any of its threads and forbids calling its API from inside, so it
  // only queues the reading.
  mpv_set_wakeup_callback(
      handle,
      [](void* self) {
        QMetaObject::invokeMethod(static_cast<EmbeddedPlayer*>(self), &EmbeddedPlayer::ReadEvents,
                                  Qt::QueuedConnection);
      },
      this);
  return Result::Ok();
}

void EmbeddedPlayer::ReadEvents() {
  // One wake-up may stand for several events, so they are read until none is left; the timeout of
  // 0 keeps this from blocking. The handle is tested anew each round because slots run in between.
  while (mpv_) {
    const mpv_event* event = mpv_wait_event(mpv_.get(), 0);
    if (event->event_id == MPV_EVENT_NONE) {
      break;
    }
    if (event->event_id == MPV_EVENT_END_FILE) {
      const auto* end = static_cast<const mpv_event_end_file*>(event->data);
      // Stopping or replacing a file ends it too; only an end by error is a failure, the others
      // just report a change of state.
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

// Ok means that libmpv accepted the command. Loading goes on afterwards, and a file that cannot be
// opened is reported later by Failed.
Result EmbeddedPlayer::Play(const QString& url) {
  if (Result ready = Init(); !ready) {
    return ready;
  }
  url_ = url;
  // Kept in a variable because the command array points into its bytes until mpv_command returns.
  const QByteArray target = StreamUrl::ForReader(url).toUtf8();
  const char* command[] = {"loadfile", target.constData(), "replace", nullptr};
  const int rc = mpv_command(mpv_.get(), command);
  if (rc < 0) {
    return Result::Fail(MpvError(rc));
  }
  // The pause property outlives a change of file, so without this a Play after Pause would load
  // the file paused.
  Resume();
  return Result::Ok();
}

void EmbeddedPlayer::Stop() {
  // Cleared first, so IsPlaying is false at once, even before libmpv reports itself idle.
  url_.clear();
  if (mpv_) {
    const char* command[] = {"stop", nullptr};
    mpv_command(mpv_.get(), command);
  }
}

void EmbeddedPlayer::Pause() {
  if (mpv_) {
    mpv_set_property_string(mpv_.get(), "pause", "yes");
  }
}

void EmbeddedPlayer::Resume() {
  if (mpv_) {
    mpv_set_property_string(mpv_.get(), "pause", "no");
  }
}

// A property that cannot be read counts as false.
bool EmbeddedPlayer::Flag(const char* property) const {
  int value = 0;
  return mpv_ && mpv_get_property(mpv_.get(), property, MPV_FORMAT_FLAG, &value) >= 0 && value != 0;
}

bool EmbeddedPlayer::IsPlaying() const {
  // url_ stays set when a file ends by itself; idle-active is what tells that case.
  return mpv_ && !url_.isEmpty() && !Flag("idle-active") && !Flag("pause");
}

QString EmbeddedPlayer::PlayingPath() const {
  if (!mpv_) {
    return {};
  }
  char* path = mpv_get_property_string(mpv_.get(), "path");
  if (path == nullptr) {
    return {};
  }
  // Copied before mpv_free, as libmpv hands the string over to the caller.
  const QString shown = QString::fromUtf8(path);
  mpv_free(path);
  return shown;
}

double EmbeddedPlayer::PositionSeconds() const {
  double seconds = 0;
  // The read fails while nothing is loaded, which gives 0.
  if (!mpv_ || mpv_get_property(mpv_.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0) {
    return 0;
  }
  return seconds;
}

void EmbeddedPlayer::SetVolume(int volume) {
  // Stored even without a handle, so Init can start with it; 130 becomes 100.
  volume_ = std::clamp(volume, 0, kMaxVolume);
  if (mpv_) {
    double value = volume_;
    mpv_set_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &value);
  }
}

void EmbeddedPlayer::SetFullScreen(bool on) {
  if (mpv_) {
    mpv_set_property_string(mpv_.get(), "fullscreen", on ? "yes" : "no");
  }
}

}  // namespace tw
