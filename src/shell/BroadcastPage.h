#pragma once

#include <QWidget>

namespace tw {

class PlaylistPage;
class Station;

// The page "Содержимое трансляции": its own page set, with the page "Плейлист".
class BroadcastPage : public QWidget {
  Q_OBJECT
 public:
  explicit BroadcastPage(Station& station, QWidget* parent = nullptr);

  PlaylistPage* Playlist() const { return playlist_; }

 private:
  PlaylistPage* playlist_ = nullptr;
};

}  // namespace tw
