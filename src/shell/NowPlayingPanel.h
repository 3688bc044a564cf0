#pragma once

#include <QWidget>

namespace tw {

class Station;

// The top panel's now-playing part: title, path, next track, duration, the track clock and
// the list position; beside it the music and microphone volumes and the three level bars.
class NowPlayingPanel : public QWidget {
  Q_OBJECT
 public:
  explicit NowPlayingPanel(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
