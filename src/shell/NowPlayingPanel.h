#pragma once

#include <QWidget>

namespace tw {

class Microphone;
class Station;

// The top panel's now-playing part: title, path, next track, duration, the track clock and
// the list position; beside it the music and microphone volumes and the three level bars.
class NowPlayingPanel : public QWidget {
  Q_OBJECT
 public:
  explicit NowPlayingPanel(Station& station, QWidget* parent = nullptr);

 protected:
  // The engine works the level bars out only while they are on the screen.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Microphone& sound_;
  bool levelsShown_ = false;
};

}  // namespace tw
