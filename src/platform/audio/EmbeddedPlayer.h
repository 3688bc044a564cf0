#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/Result.h"
#include "platform/system/MainThreadWake.h"

class QTimer;
struct mpv_handle;

namespace tw {

// The embedded media player (libmpv): plays a file or a URL, pauses, stops, tells whether it
// plays, takes a volume 0 .. 100 and can go full screen. Its video goes into a window the
// shell gives it; without one (headless, or before the shell gives one) it plays audio only.
// The library is set up at the first Play, so a station that never plays never loads it.
// It needs LC_NUMERIC "C", which the program sets at its start, before any thread runs.
// While something plays it reports, several times a tenth of a second, the position heard and
// the level of the sound at its output, so meters and clocks follow it as they follow the
// built-in player.
//
// Thread contract: main thread only. libmpv's own threads only wake this object through a
// queued call; its events are read here.
class EmbeddedPlayer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxVolume = 100;

  explicit EmbeddedPlayer(QObject* parent = nullptr);
  ~EmbeddedPlayer() override;

  // The audio and video outputs of players created from now on (test programs set "null", so no
  // test ever plays on a sound card or opens a window). Call before any player exists.
  static void SetDefaultOutputs(const QString& audio, const QString& video);
  // The native window the video goes into; 0: none (audio only). Takes effect with the next
  // file when given after the set-up.
  void SetVideoWindow(quint64 windowId);

  // Plays a file's path or a URL (mms:// is given to the library as mmsh://), replacing what
  // played before.
  Result Play(const QString& url);
  void Stop();
  void Pause();
  void Resume();
  // A file is loaded (or loading) and not paused.
  bool IsPlaying() const;
  // What was given to Play last ("" after Stop).
  const QString& Url() const { return url_; }
  // The path the library itself plays now ("" while idle), and how far into it (seconds).
  QString PlayingPath() const;
  double PositionSeconds() const;

  // Clamped to 0 .. 100.
  void SetVolume(int volume);
  int Volume() const { return volume_; }

 signals:
  // Playback began, ended, paused or resumed.
  void StateChanged();
  void Failed(const QString& message);
  // The position heard and the length of what plays (0 while unknown, as for a live stream).
  void Progress(double seconds, double length);
  // The peak of the sound now heard on the meters' 0 .. 100 scale; 0 once nothing plays.
  void Level(int level);

 private:
  void Report();
  Result Init();
  void ReadEvents();
  bool Flag(const char* property) const;

  struct Destroyer {
    void operator()(mpv_handle* handle) const;
  };
  // The player's threads tell of new events through it; it outlives the handle.
  MainThreadWake events_{[this] { ReadEvents(); }};
  std::unique_ptr<mpv_handle, Destroyer> mpv_;
  QString audioOutput_;
  QString videoOutput_;
  quint64 window_ = 0;
  int volume_ = kMaxVolume;
  QString url_;
  QTimer* reportTimer_ = nullptr;
  bool reportedSilence_ = true;
};

}  // namespace tw
