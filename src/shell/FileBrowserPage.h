#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace tw {

class BrowserListModel;
class FolderEntriesModel;
class FolderTreeModel;
class Station;

// The page "Файлы на ПК" of "Содержимое трансляции": a small file manager over the computer's
// folders. The path box, the folder tree DirectoryListBox1 and the file list FileListBox1
// follow one another; the list is filtered by the mask box sComboBox3 and shown in one of four
// view modes. Files go to the playlist, the preview player and the converter (through the
// station's hand-offs), or to their program through the desktop's opener. Main thread only.
class FileBrowserPage : public QWidget {
  Q_OBJECT
 public:
  // The view modes of PopupMenuViewFM, in menu order.
  enum class ViewMode { kTable, kList, kLargeIcons, kSmallIcons };

  explicit FileBrowserPage(Station& station, QWidget* parent = nullptr);

  // The folder shown in the tree and the list.
  const QString& Folder() const { return folder_; }
  void ShowFolder(const QString& path);
  // The selected entry's path: the shown folder and the entry's name; empty when none.
  QString SelectedPath() const;
  QStringList SelectedPaths() const;
  // The view that shows the list in the present mode.
  QAbstractItemView* ListView() const;
  BrowserListModel* ListModel() const { return list_; }
  QMenu* ContextMenu() const { return menu_; }

  // The commands of the tab.
  void AddToPlaylist();
  void Preview();
  void OpenInSystem();
  void Convert();
  void RemoveFromList();  // "Удалить": asks, then hides the selected entries
  void Refresh();
  void Up();
  void CreateFolder();
  void SetViewMode(ViewMode mode);
  // A double click on the list's entry at index.
  void Activate(const QModelIndex& index);

 private:
  QWidget* BuildTopBar();
  QWidget* BuildBottomBar();
  void BuildViews();
  void BuildContextMenu();
  void FillLocations();
  void ApplyMask(const QString& mask);
  void ShowMenu(const QPoint& at);
  // Runs act on the selected entry's path; nothing when none is selected.
  void ForSelected(const std::function<void(const QString&)>& act) const;

  Station& station_;
  QString folder_;
  FolderTreeModel* folders_ = nullptr;   // the tree's model: folders only
  FolderEntriesModel* files_ = nullptr;  // the list's model
  BrowserListModel* list_ = nullptr;
  QItemSelectionModel* selection_ = nullptr;  // shared by both list views
  QComboBox* path_ = nullptr;
  QTreeView* tree_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QTreeView* table_ = nullptr;
  QListView* icons_ = nullptr;
  QToolButton* viewButton_ = nullptr;
  QCheckBox* systemMenu_ = nullptr;
  QMenu* menu_ = nullptr;
  ViewMode mode_ = ViewMode::kTable;
};

}  // namespace tw
