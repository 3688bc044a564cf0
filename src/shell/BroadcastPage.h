#pragma once

#include <QWidget>

namespace tw {

class FileBrowserPage;
class FileSearchPage;
class PlaylistPage;
class Station;

// The page "Содержимое трансляции": its own page set, with the pages "Плейлист", "Поиск файлов"
// and "Файлы на ПК".
class BroadcastPage : public QWidget {
  Q_OBJECT
 public:
  explicit BroadcastPage(Station& station, QWidget* parent = nullptr);

  PlaylistPage* Playlist() const { return playlist_; }
  FileSearchPage* Search() const { return search_; }
  FileBrowserPage* Browser() const { return browser_; }

 private:
  PlaylistPage* playlist_ = nullptr;
  FileSearchPage* search_ = nullptr;
  FileBrowserPage* browser_ = nullptr;
};

}  // namespace tw
