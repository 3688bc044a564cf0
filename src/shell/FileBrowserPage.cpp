/*
 * Shows a folder tree beside the contents of one folder and hands the selected entry to the
 * station's playlist, preview, converter or system opener. ShowFolder is the single way to change
 * folder: the tree, the path box, the parent button and a double click all end there, and it
 * brings the list, the tree and the box into line with folder_. The table and the icon view share
 * one model and one selection, from which the commands take their path. The constructor builds the
 * views first, then the bars, and fills them last, because each step uses widgets made by the one
 * before.
 */
#include "shell/FileBrowserPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Preview.h"
#include "files/NewFolderName.h"
#include "platform/system/FileSystemEdits.h"
#include "platform/system/LocalPath.h"
#include "playlist/Playlist.h"
#include "shell/Binding.h"
#include "shell/BrowserIcons.h"
#include "shell/BrowserListModel.h"
#include "shell/CommandIcons.h"
#include "shell/FolderEntriesModel.h"
#include "shell/FolderTreeModel.h"
#include "shell/OpenWithMenu.h"
#include "shell/SystemOpener.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kVisibleLocations = 8;
constexpr int kLargeIcon = 48;
constexpr int kSmallIcon = 16;

struct ModeEntry {
  const char16_t* caption;
  const char* icon;
};

// An entry's position is its ViewMode value: the menu casts the position to the enum and
// SetViewMode indexes this table with it. A new mode needs its entry at the matching place.
const ModeEntry kModes[] = {
    {u"Таблица", "view-list-details"},
    {u"Список", "view-list-text"},
    {u"Крупные значки", "view-list-icons"},
    {u"Мелкие значки", "view-list-compact"},
};

// Room for a cell's margins beside its text.
constexpr int kCellPadding = 24;

const QString kDefaultMask = u"*.mp3"_s;
// One mask may hold several patterns, parted by semicolons; ApplyMask splits them.
const QString kAudioMask = u"*.mp3;*.wav;*.wma;*.ogg;*.mp4;*.flac"_s;

}  // namespace

FileBrowserPage::FileBrowserPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  setObjectName(u"PageFiles"_s);
  // One provider for every model, alive as long as the program: a model keeps a pointer to it.
  static BrowserIcons icons;
  // The tree and the list are read by the platform, so a name in another code page keeps its
  // bytes.
  folders_ = new FolderTreeModel(icons, this);
  files_ = new FolderEntriesModel(icons, this);
  // Lies over the folder model: rows are hidden here, while the folder is read below. An index
  // from a view belongs to this model and has to be mapped before files_ can take it.
  list_ = new BrowserListModel(files_, this);
  // Names are edited inside the views, so the page learns of a failed rename through this signal.
  connect(list_, &BrowserListModel::RenameRefused, this,
          [this](const QString& name, const QString& reason) {
            QMessageBox::warning(this, u"Переименование"_s,
                                 u"Не удалось переименовать в \""_s + name + u"\": "_s + reason);
          });

  // Has to run before the splitter, which takes tree_ and views_, and before the top bar, which
  // sets the first view mode on them.
  BuildViews();
  BuildContextMenu();
  auto* split = new QSplitter(this);
  split->addWidget(tree_);
  split->addWidget(views_);
  // Extra width goes to the file list; the tree keeps its own when the window grows.
  split->setStretchFactor(1, 1);
  split->setSizes({240, 700});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildTopBar());
  layout->addWidget(split, 1);
  layout->addWidget(BuildBottomBar());
  // The mask box got its first text before its signal was connected, so the starting mask is
  // applied by hand.
  ApplyMask(kDefaultMask);
  ShowFolder(QDir::homePath());
}

void FileBrowserPage::BuildViews() {
  tree_ = new QTreeView(this);
  tree_->setObjectName(u"DirectoryListBox1"_s);
  tree_->setModel(folders_);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Follows the current item, not clicks, so moving through the tree with the arrow keys changes
  // folder as well.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) {
              ShowFolder(folders_->FilePath(current));
            }
          });

  views_ = new QStackedWidget(this);
  views_->setObjectName(u"FileListBox1"_s);
  table_ = new QTreeView(views_);
  table_->setObjectName(u"FileListBox1Table"_s);
  table_->setModel(list_);
  table_->setRootIsDecorated(false);
  table_->setItemsExpandable(false);
  table_->setSortingEnabled(false);
  table_->header()->setSectionsClickable(false);
  table_->header()->resizeSection(0, 300);
  // Size, type and date as wide as their Russian texts in this font.
  const QFontMetrics metrics = table_->fontMetrics();
  // Samples for columns 1 to 3, hence the index column - 1 below; column 0 is the name with its
  // fixed 300 pixels. A sample 70 pixels wide gives a column of 94.
  const QString widest[] = {u"999 999 КБ"_s, u"Аудиофайл FLAC"_s, u"00.00.0000 00:00"_s};
  for (int column = 1; column <= 3; ++column) {
    table_->header()->resizeSection(column,
                                    metrics.horizontalAdvance(widest[column - 1]) + kCellPadding);
  }
  icons_ = new QListView(views_);
  icons_->setObjectName(u"FileListBox1Icons"_s);
  icons_->setModel(list_);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWrapping(true);
  // One selection for both views, so a change of mode keeps it.
  selection_ = table_->selectionModel();
  // Replacing a view's selection model does not delete the old one, so it is fetched before the
  // swap and deleted after it. Sharing a selection is allowed only because both views show the
  // same model.
  QItemSelectionModel* own = icons_->selectionModel();
  icons_->setSelectionModel(selection_);
  delete own;
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(icons_)}) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, &FileBrowserPage::Activate);
    // An item view reports the point in its viewport's coordinates, so the viewport does the
    // mapping; mapping through the view itself would be off by the frame and the table's header.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { ShowMenu(view->viewport()->mapToGlobal(at)); });
    views_->addWidget(view);
  }
}

QWidget* FileBrowserPage::BuildTopBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  path_ = new QComboBox(bar);
  path_->setObjectName(u"BrowserPath"_s);
  path_->setEditable(true);
  // A typed path is only gone to, not added to the list of locations.
  path_->setInsertPolicy(QComboBox::NoInsert);
  path_->setMaxVisibleItems(kVisibleLocations);
  FillLocations();
  // A picked entry goes by its stored path, while Enter in the field goes by the text as typed.
  connect(path_, &QComboBox::activated, this,
          [this](int index) { ShowFolder(path_->itemData(index).toString()); });
  connect(path_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ShowFolder(path_->currentText()); });
  row->addWidget(path_, 1);

  const auto button = [this, bar, row](const char16_t* name, const char16_t* caption,
                                       void (FileBrowserPage::*command)()) {
    auto* b = new QPushButton(QString::fromUtf16(caption), bar);
    b->setObjectName(QString::fromUtf16(name));
    connect(b, &QPushButton::clicked, this, command);
    row->addWidget(b);
  };
  // Goes to the parent folder, whatever folder was shown before; no history is kept.
  button(u"BrowserBack", u"Назад", &FileBrowserPage::Up);
  button(u"BrowserAdd", u"Добавить в плейлист", &FileBrowserPage::AddToPlaylist);
  button(u"BrowserRefresh", u"Обновить", &FileBrowserPage::Refresh);
  button(u"BrowserNewFolder", u"Создать папку", &FileBrowserPage::CreateFolder);

  viewButton_ = new QToolButton(bar);
  viewButton_->setObjectName(u"BrowserView"_s);
  viewButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  viewButton_->setPopupMode(QToolButton::InstantPopup);
  auto* modes = new QMenu(viewButton_);
  modes->setObjectName(u"PopupMenuViewFM"_s);
  for (int m = 0; m < static_cast<int>(std::size(kModes)); ++m) {
    modes->addAction(CommandIcon(kModes[m].icon), QString::fromUtf16(kModes[m].caption), this,
                     [this, m] { SetViewMode(static_cast<ViewMode>(m)); });
  }
  viewButton_->setMenu(modes);
  row->addWidget(viewButton_);
  // Comes after the button is made, because the mode's caption and icon are written on it.
  SetViewMode(ViewMode::kTable);
  return bar;
}

QWidget* FileBrowserPage::BuildBottomBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  auto* play = new QPushButton(u"Воспроизвести"_s, bar);
  play->setObjectName(u"BrowserPlay"_s);
  connect(play, &QPushButton::clicked, this, &FileBrowserPage::Preview);
  auto* stop = new QPushButton(u"Остановить"_s, bar);
  stop->setObjectName(u"BrowserStop"_s);
  connect(stop, &QPushButton::clicked, this, [this] { station_.FileTools.StopPreview(); });
  auto* progress = new QProgressBar(bar);
  progress->setObjectName(u"BrowserPreviewProgress"_s);
  progress->setTextVisible(false);
  progress->setRange(0, 100);
  progress->setValue(0);
  row->addWidget(play);
  row->addWidget(stop);
  row->addWidget(progress, 1);
  // The preview's own display, whichever player plays it.
  tw::Preview& preview = station_.Players().Preview();
  BindProgress(progress, preview.Position, preview.Maximum);
  // Pairs each label's object name with the observable text it shows; pointers are stored because
  // a pair copied into the array could not share the preview's own observables.
  const std::pair<const char16_t*, Observable<QString>*> times[] = {
      {u"BrowserPreviewTime", &preview.Elapsed}, {u"BrowserPreviewLength", &preview.Total}};
  for (const auto& [name, text] : times) {
    auto* time = new QLabel(bar);
    time->setObjectName(QString::fromUtf16(name));
    time->setFrameShape(QFrame::StyledPanel);
    BindText(time, *text);
    row->addWidget(time);
  }
  auto* mask = new QComboBox(bar);
  mask->setObjectName(u"sComboBox3"_s);
  mask->setEditable(true);
  mask->setInsertPolicy(QComboBox::NoInsert);
  mask->addItems({kDefaultMask, kAudioMask});
  mask->setCurrentText(kDefaultMask);
  mask->setMinimumContentsLength(24);
  // Reacts to every change of the text, so the list is filtered while the mask is still being
  // typed.
  connect(mask, &QComboBox::currentTextChanged, this, &FileBrowserPage::ApplyMask);
  row->addWidget(mask);
  systemMenu_ = new QCheckBox(u"Системное контекстное меню"_s, bar);
  systemMenu_->setObjectName(u"sCheckBox9"_s);
  row->addWidget(systemMenu_);
  return bar;
}

void FileBrowserPage::BuildContextMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(u"PopupMenuFM"_s);
  menu_->addAction(u"Добавить в плейлист"_s, this, &FileBrowserPage::AddToPlaylist);
  menu_->addSeparator();
  menu_->addAction(u"Воспроизвести"_s, this, &FileBrowserPage::Preview);
  menu_->addAction(u"Воспроизвести в системе"_s, this, &FileBrowserPage::OpenInSystem);
  menu_->addAction(u"Конвертировать..."_s, this, &FileBrowserPage::Convert);
  menu_->addSeparator();
  menu_->addAction(u"Удалить"_s, this, &FileBrowserPage::RemoveFromList);
  menu_->addAction(u"Обновить"_s, this, &FileBrowserPage::Refresh);
}

void FileBrowserPage::FillLocations() {
  path_->clear();
  const auto add = [this](const QString& path, const char* icon) {
    // Skips folders that do not exist and paths already listed. The root folder, for one, is added
    // by name and met again among the mounted volumes, but gets one entry.
    if (!path.isEmpty() && QFileInfo(path).isDir() && path_->findData(path) < 0) {
      path_->addItem(CommandIcon(icon), path, path);
    }
  };
  add(QDir::homePath(), "user-home");
  add(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), "user-desktop");
  add(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), "folder");
  add(QDir::rootPath(), "drive-harddisk");
  // Mounted volumes with a device behind them (not the kernel's own file systems).
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/")) {
      add(volume.rootPath(), "drive-harddisk");
    }
  }
}

// Cleans the path first, so that different spellings of a folder compare equal: "/music/../films/"
// becomes "/films". A path that is not a folder changes nothing but the box, which goes back to
// the folder still shown.
void FileBrowserPage::ShowFolder(const QString& path) {
  const QString folder = QDir::cleanPath(path);
  if (folder.isEmpty() || !LocalPath::IsFolder(folder)) {
    path_->setEditText(folder_);
    return;
  }
  // Choosing the folder already shown keeps the selection and does not read the folder again;
  // Refresh is the way to do that.
  if (folder == folder_) {
    return;
  }
  folder_ = folder;
  files_->SetFolder(folder);
  // The selection belonged to the former folder. Activate also counts on its being empty after a
  // folder has been opened.
  selection_->clear();
  {
    // Moving the tree from here must not pass for the user's choice: unblocked, currentChanged
    // would call ShowFolder again from within itself.
    const QSignalBlocker blocker(tree_->selectionModel());
    const QModelIndex inTree = folders_->IndexOf(folder);
    tree_->setCurrentIndex(inTree);
    tree_->scrollTo(inTree);
  }
  const QSignalBlocker blocker(path_);
  path_->setEditText(folder);
}

QStringList FileBrowserPage::SelectedPaths() const {
  QStringList paths;
  // Gives one index for a selected row, in the first column, so a file is not repeated for its
  // size, type and date cells.
  for (const QModelIndex& index : selection_->selectedRows()) {
    paths.append(list_->FilePath(index));
  }
  return paths;
}

QString FileBrowserPage::SelectedPath() const {
  const QModelIndex current = selection_->currentIndex();
  // The current row is preferred but need not be selected: a Ctrl+click that deselects a row
  // leaves it current. In that case the first selected row is taken, and with none selected the
  // result is empty.
  if (current.isValid() && selection_->isRowSelected(current.row(), current.parent())) {
    return list_->FilePath(current.siblingAtColumn(0));
  }
  const QStringList paths = SelectedPaths();
  return paths.isEmpty() ? QString() : paths.first();
}

QAbstractItemView* FileBrowserPage::ListView() const {
  // The cast holds because BuildViews puts only item views into the stack; another kind of page
  // there would break it.
  return static_cast<QAbstractItemView*>(views_->currentWidget());
}

// Runs the command on one path even when several rows are selected, and does nothing when none is.
void FileBrowserPage::ForSelected(const std::function<void(const QString&)>& act) const {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    act(path);
  }
}

void FileBrowserPage::AddToPlaylist() {
  ForSelected([this](const QString& path) { station_.Playlist().AddFile(path); });
}

void FileBrowserPage::Preview() {
  ForSelected([this](const QString& path) { station_.FileTools.PlayPreview(path); });
}

void FileBrowserPage::OpenInSystem() {
  // The qualifier is needed: inside the class the bare name would find this method and not the
  // free function.
  ForSelected([this](const QString& path) { tw::OpenInSystem(station_.FileTools, path); });
}

void FileBrowserPage::Convert() {
  ForSelected([this](const QString& path) { station_.FileTools.Convert(path); });
}

// Asks first, then hides the selected rows in the list model. No file is deleted here, and Refresh
// brings the rows back.
void FileBrowserPage::RemoveFromList() {
  const QString path = SelectedPath();
  if (path.isEmpty()) {
    return;
  }
  QMessageBox box(QMessageBox::Information, u"Подтверждение"_s,
                  u"Вы действительно хотите удалить \""_s + QFileInfo(path).fileName() + u"\"?"_s,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(u"ConfirmRemove"_s);
  if (box.exec() == QMessageBox::Yes) {
    list_->Hide(SelectedPaths());
  }
}

void FileBrowserPage::Refresh() {
  // Also undoes RemoveFromList, as hidden rows are shown again.
  list_->ShowAll();
  // A fresh look at the folder: the list and the tree's branch read again.
  files_->Reload();
  folders_->Refresh(folder_);
}

void FileBrowserPage::Up() {
  // By the text alone: Qt cannot name a parent whose name is in another code page.
  const qsizetype slash = folder_.lastIndexOf(u'/');
  // Cuts the last part off: "/data/music" becomes "/data". For "/data" the slash is at 0 and the
  // cut would leave an empty text, so the root is named outright; at the root itself nothing
  // happens.
  if (folder_ != u"/"_s && slash >= 0) {
    ShowFolder(slash == 0 ? u"/"_s : folder_.left(slash));
  }
}

void FileBrowserPage::CreateFolder() {
  // The name is chosen by asking whether each candidate already exists in the current folder.
  const QString name =
      NewFolderName([this](const QString& n) { return LocalPath::Exists(folder_ + u'/' + n); });
  const QString path = folder_ + u'/' + name;
  const Result made = FileSystemEdits::MakeFolder(path);
  if (!made) {
    QMessageBox::warning(this, u"Создать папку"_s,
                         u"Не удалось создать папку \""_s + name + u"\": "_s + made.error());
    return;
  }
  // Read again before the lookup below, so that the new folder can have a row to be found.
  files_->Reload();
  folders_->Refresh(folder_);
  const QModelIndex index = list_->IndexOf(path);
  // Selects the whole row and not one cell, because SelectedPaths counts only rows selected in
  // full.
  selection_->setCurrentIndex(index,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ListView()->scrollTo(index);
  // Opens the name for editing at once, in whichever view is in front, so the user can replace the
  // proposed one.
  ListView()->edit(index);
}

void FileBrowserPage::SetViewMode(ViewMode mode) {
  mode_ = mode;
  const int m = static_cast<int>(mode);
  viewButton_->setText(u"Вид: "_s + QString::fromUtf16(kModes[m].caption));
  viewButton_->setIcon(CommandIcon(kModes[m].icon));
  // The settings below concern the icon view alone, which serves the other three modes.
  if (mode == ViewMode::kTable) {
    views_->setCurrentWidget(table_);
    return;
  }
  const bool list = mode == ViewMode::kList;
  icons_->setViewMode(list ? QListView::ListMode : QListView::IconMode);
  // Set for each mode, since a flow once set by hand is no longer changed by setViewMode. With
  // wrapping on, top to bottom fills one column after another, and left to right fills rows.
  icons_->setFlow(list ? QListView::TopToBottom : QListView::LeftToRight);
  const int size = mode == ViewMode::kLargeIcons ? kLargeIcon : kSmallIcon;
  icons_->setIconSize(QSize(size, size));
  // Large icons stand in cells of 96 x 96, twice the icon's 48. The empty size switches the grid
  // off, so each entry takes the room it needs.
  icons_->setGridSize(mode == ViewMode::kLargeIcons ? QSize(kLargeIcon * 2, kLargeIcon * 2)
                                                    : QSize());
  views_->setCurrentWidget(icons_);
}

void FileBrowserPage::ApplyMask(const QString& mask) {
  // Empty parts are dropped, so "*.mp3;" gives one filter and not a second, blank one.
  files_->SetNameFilters(mask.split(u';', Qt::SkipEmptyParts));
}

void FileBrowserPage::Activate(const QModelIndex& index) {
  // A double click may land on the size or date cell, so the path is asked of the row's first
  // column. It is read before ShowFolder replaces the rows.
  const QString path = list_->FilePath(index.siblingAtColumn(0));
  if (path.isEmpty()) {
    return;
  }
  // What the list itself does first: a folder opens, a file goes to its program.
  if (files_->IsFolder(list_->mapToSource(index))) {
    ShowFolder(path);
  } else {
    tw::OpenInSystem(station_.FileTools, path);
  }
  // Reached after both branches. Opening a folder has cleared the selection, so nothing is added
  // then; a file is still selected and goes to the playlist as well as to its program.
  AddToPlaylist();
}

// The check box decides which menu appears. With the system menu chosen and nothing selected, no
// menu opens at all, since that menu needs a path.
void FileBrowserPage::ShowMenu(const QPoint& at) {
  if (systemMenu_->isChecked()) {
    const QString path = SelectedPath();
    if (!path.isEmpty()) {
      OpenWithMenu::Popup(path, at, this);
    }
    return;
  }
  menu_->popup(at);
}

}  // namespace tw
