#pragma once

#include <QWidget>

class QAction;
class QGroupBox;
class QMenu;
class QProgressBar;
class QTableView;

namespace tw {

class Playlist;
class Station;

// The page "Плейлист" of "Содержимое трансляции": the playlist table ListView1 with its tool
// bar, context menu, column and settings menus, the search panel Panel34, the progress bar
// ProgressBar3 with its cancel button, and the tag panel PanelID3. It shows the playlist
// facet's state and calls its commands; the desktop's own services (clipboard, opening a file
// or folder, the rename dialog) are done here. Main thread only.
class PlaylistPage : public QWidget {
  Q_OBJECT
 public:
  PlaylistPage(Station& station, QWidget* parent = nullptr);

  // The station's own file-properties dialog: path, size, date, tags ("Свойства файла...", and
  // "Открыть свойства файла..." for the track on air).
  static void ShowFileProperties(QWidget* parent, const QString& path);

  QTableView* Table() const { return view_; }
  QMenu* ContextMenu() const { return contextMenu_; }
  // The progress bar and its cancel button ("Панель состояния процесса" shows and hides it).
  QWidget* ProgressPanel() const { return progressPanel_; }
  // "Прослушать" of the context menu, wired by the window's player commands.
  QAction* PlayPreviewAction() const { return playPreview_; }

 signals:
  // "Воспроизвести в радио" and a double click: the track start plays the row.
  void PlayRowRequested(int row);
  // "Добавить в чат": the title goes into the operator's chat input at the cursor.
  void TitleForChat(const QString& title);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The title column takes the width the other columns leave; its stored width is its least.
  void FillWidth();
  QWidget* BuildToolBar();
  QWidget* BuildSearchPanel();
  QWidget* BuildProgress();
  QWidget* BuildTagPanel();
  void BuildContextMenu();
  QMenu* BuildColumnMenu();
  QMenu* BuildSettingsMenu();
  void BindTable();
  QAction* Command(const QString& objectName, const QString& text, void (Playlist::*command)());

  QString SelectedPath() const;
  void CopySelected(int column);
  void CopyFileName();
  void OpenSelected();
  void OpenSelectedFolder();
  void RenameSelected();
  void SyncSelectionToCore();
  void SyncSelectionFromCore();
  QAction* playPreview_ = nullptr;
  bool filling_ = false;  // FillWidth is widening the title: not the operator's width

  Station& station_;
  Playlist& playlist_;
  QTableView* view_ = nullptr;
  QMenu* contextMenu_ = nullptr;
  QMenu* columnMenu_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* progressPanel_ = nullptr;
  bool syncing_ = false;
};

}  // namespace tw
