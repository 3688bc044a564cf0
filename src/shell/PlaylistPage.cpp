/*
 * Builds the playlist table with its tool bar, menus, search row, progress bar and tag panel, and
 * keeps them in step with the core. State reaches the widgets through Follow and Bind; most
 * commands call the core's playlist directly, while playing a row or sending a title to the chat
 * leaves the page as a signal. The model between table and view keeps the row order, so a view row
 * number is also a core row number. The flags syncing_ and filling_ keep the selection and the
 * title's width from answering changes the page makes itself.
 */
#include "shell/PlaylistPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "audience/Poll.h"
#include "convert/Mp3Converter.h"
#include "platform/system/FolderListing.h"
#include "platform/tags/TagReader.h"
#include "playlist/Playlist.h"
#include "playlist/TagPanel.h"
#include "report/TimeText.h"
#include "shell/Binding.h"
#include "shell/CaptionWidth.h"
#include "shell/CommandIcons.h"
#include "shell/SystemOpener.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// Row icons: the facet gives each row's icon as a number; they are drawn only while
// "Значки в таблице" is on.
class IconModel : public QIdentityProxyModel {
 public:
  // The setting is held by reference and read at each paint request, so it must outlive the model.
  // The three icons are loaded once here, not for each cell.
  IconModel(Observable<bool>& shown, QObject* parent)
      : QIdentityProxyModel(parent),
        shown_(shown),
        normal_(CommandIcon("audio-x-generic")),
        onAir_(CommandIcon("media-playback-start")),
        missing_(CommandIcon("dialog-warning")) {}

  // Only the decoration role is answered here; every other role goes through to the playlist table
  // unchanged. An empty result means no icon, which is what the columns other than the title get,
  // and the title too while the setting is off.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DecorationRole) {
      return QIdentityProxyModel::data(index, role);
    }
    if (!shown_.Get() || index.column() != PlaylistTable::kTitle) {
      return {};
    }
    // The row's icon number travels under the table's own role. Any value other than now-playing
    // and missing gets the normal icon, and so does a number this switch does not know.
    switch (static_cast<PlaylistEntry::Icon>(
        QIdentityProxyModel::data(index, PlaylistTable::kIconRole).toInt())) {
      case PlaylistEntry::Icon::kNowPlaying:
        return onAir_;
      case PlaylistEntry::Icon::kMissing:
        return missing_;
      default:
        return normal_;
    }
  }

  // Tells the view that the icons of column 0 changed from the first row to the last, which is
  // needed because switching the setting changes no data in the source model. An empty table has
  // no valid last index, so it is passed over.
  void Redraw() {
    if (rowCount() > 0) {
      emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
    }
  }

 private:
  Observable<bool>& shown_;
  QIcon normal_;
  QIcon onAir_;
  QIcon missing_;
};

// Maps a column number to its stored width. The column must lie between 0 and kColumnCount - 1,
// since the array is indexed without a check; the handler of sectionResized tests the range before
// it calls this.
Observable<int>& ColumnWidth(StationSettings& settings, int column) {
  StationSettings::PlaylistSection& p = settings.Playlist;
  Observable<int>* widths[] = {&p.Column0Width, &p.Column1Width, &p.Column2Width, &p.Column3Width,
                               &p.Column4Width};
  return *widths[column];
}

// Indexed by column number, for the column menu and for the search row's choices, so the order
// here must be that of the table's columns.
const QString kColumnCaptions[PlaylistTable::kColumnCount] = {
    u"Заголовок"_s, u"Файл"_s, u"Рейтинг"_s, u"Время"_s, u"Битрейт"_s};

}  // namespace

// The order matters: setModel creates the selection model that BindTable connects to, and
// BindTable, BuildContextMenu and the column menu inside BuildToolBar all use view_. The layouts
// come last and only place what is made.
PlaylistPage::PlaylistPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), playlist_(station.Playlist()) {
  setObjectName(u"PlaylistPage"_s);

  view_ = new QTableView(this);
  view_->setObjectName(u"ListView1"_s);
  auto* icons = new IconModel(playlist_.Options.ShowIcons, view_);
  icons->setSourceModel(&playlist_.Table());
  view_->setModel(icons);
  Follow<bool>(view_, playlist_.Options.ShowIcons, [icons](const bool&) { icons->Redraw(); });
  BindTable();
  BuildContextMenu();

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(view_, 1);
  middle->addWidget(BuildTagPanel());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildToolBar());
  layout->addLayout(middle, 1);
  layout->addWidget(BuildSearchPanel());
  layout->addWidget(BuildProgress());
}

// Sets the table's look and behaviour, then ties column widths, selection, clicks and scrolling to
// the core. The widths are followed before sectionResized is connected, so sizes set up to that
// point are not written back to the settings.
void PlaylistPage::BindTable() {
  view_->setShowGrid(playlist_.Options.ShowGrid.Get());
  Follow<bool>(view_, playlist_.Options.ShowGrid,
               [this](const bool& on) { view_->setShowGrid(on); });
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting in the view would be out of step with the core, which orders the rows itself and is
  // given the view's row numbers as they are.
  view_->setSortingEnabled(false);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  // The row height comes from the font: a font 16 pixels high gives rows of 20.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setStretchLastSection(false);
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setMinimumSectionSize(0);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  // Column widths are the [Playlist] settings, both ways. A shown column is at least as wide
  // as its caption in the desktop's font (the stored widths were chosen for a smaller one);
  // a hidden column has the width 0.
  for (int c = 0; c < PlaylistTable::kColumnCount; ++c) {
    Observable<int>& width = ColumnWidth(station_.Settings(), c);
    Follow<int>(view_->horizontalHeader(), width, [this, c](const int& w) {
      QHeaderView* header = view_->horizontalHeader();
      // With a stored width of 30 and a caption that needs 48, the section becomes 48; a stored 0
      // stays 0, because the caption's minimum holds only for a shown column.
      header->resizeSection(c, w > 0 ? std::max(w, CaptionWidth(header, c)) : 0);
    });
  }
  // Stores a width the operator drags, but not one FillWidth sets: a stretched title width, once
  // stored, would be the lower bound the next time, and the column could not shrink with the
  // window again.
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
    if (c >= 0 && c < PlaylistTable::kColumnCount && !filling_) {
      ColumnWidth(station_.Settings(), c).Set(w);
      // Runs from the event loop, after the header has finished its own resize, so the title takes
      // up what the dragged column gave or took.
      QTimer::singleShot(0, this, &PlaylistPage::FillWidth);
    }
  });
  // The columns have the viewport's width to fill, without the scroll bar and the frame, so its
  // resize is the one to watch.
  view_->viewport()->installEventFilter(this);

  // The selection goes both ways: the view's changes to the core's table, and the table's to the
  // view. Either direction would set off the other, which syncing_ prevents.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PlaylistPage::SyncSelectionToCore);
  connect(&playlist_.Table(), &PlaylistTable::SelectionChanged, this,
          &PlaylistPage::SyncSelectionFromCore);
  // The selection is passed on first, so RowClicked finds the core with the rows the view shows. A
  // click on the only selected row changes no selection and so sends no selectionChanged of its
  // own.
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    SyncSelectionToCore();
    playlist_.RowClicked(index.row());
  });
  connect(view_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { emit PlayRowRequested(index.row()); });
  // EnsureVisible scrolls only as far as needed; a row already in sight leaves the table where it
  // is.
  connect(&playlist_, &Playlist::ScrollTo, this, [this](int row) {
    view_->scrollTo(view_->model()->index(row, 0), QAbstractItemView::EnsureVisible);
  });
  connect(&playlist_, &Playlist::FocusTable, view_, [this] { view_->setFocus(); });
}

// Replaces the core's selection with the view's. If SetSelection announces a change,
// SyncSelectionFromCore finds syncing_ set and returns, so the view's selection is not rebuilt
// while the operator is still making it.
void PlaylistPage::SyncSelectionToCore() {
  if (syncing_) {
    return;
  }
  syncing_ = true;
  QList<int> rows;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    rows.append(index.row());
  }
  playlist_.Table().SetSelection(rows);
  syncing_ = false;
}

// Puts the core's selected rows on the view, the reverse of SyncSelectionToCore and under the same
// flag.
void PlaylistPage::SyncSelectionFromCore() {
  if (syncing_) {
    return;
  }
  syncing_ = true;
  QItemSelection selection;
  const QAbstractItemModel* model = view_->model();
  for (int row : playlist_.Table().SelectedRows()) {
    // The range runs across all columns because selectedRows, used in the other direction, reports
    // only rows that are selected from end to end.
    selection.select(model->index(row, 0), model->index(row, PlaylistTable::kColumnCount - 1));
  }
  // One select call replaces the old selection, so the view reports the whole change at once and
  // not row by row.
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

// Makes a named action, owned by the page, that runs a parameterless command of the playlist. A
// null command leaves the action unconnected, for a caller that connects it itself.
QAction* PlaylistPage::Command(const QString& objectName, const QString& text,
                               void (Playlist::*command)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(objectName);
  if (command != nullptr) {
    connect(action, &QAction::triggered, &playlist_, command);
  }
  return action;
}

// Fills the bar from left to right, in the order of the calls. Three local helpers do the work:
// place puts an action on the bar, dropDown adds a menu to it, and button makes an action with a
// slot; the other two end in place.
QWidget* PlaylistPage::BuildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(u"ToolBar1"_s);
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Every command is an action of the bar: the bar makes its buttons (each named as the
  // window's design names it), and what a narrow window cannot show, the bar's overflow
  // menu offers. Pictures with the caption as the hint keep the whole bar within the
  // window's first width.
  const auto place = [bar](QAction* action, const QString& name, const char* picture,
                           QToolButton::ToolButtonPopupMode popup = QToolButton::DelayedPopup) {
    action->setIcon(CommandIcon(picture));
    action->setToolTip(action->text());
    bar->addAction(action);
    // The bar makes the button while adding the action, so the name and the popup mode can be set
    // only afterwards.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      b->setObjectName(name);
      b->setPopupMode(popup);
    }
    return action;
  };
  // With a main action the button is split: its face triggers main and its arrow opens the menu,
  // as "Добавить" runs "Добавить файлы..." at once. Without one, as for the columns and the
  // settings, a click anywhere opens the menu.
  const auto dropDown = [bar, place](const QString& name, const QString& text, QMenu* menu,
                                     QAction* main, const char* picture) {
    auto* action = new QAction(text, bar);
    action->setMenu(menu);
    if (main != nullptr) {
      QObject::connect(action, &QAction::triggered, main, &QAction::trigger);
    }
    place(action, name, picture,
          main != nullptr ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
  };
  // Returns the action so that a caller can also bind it to a state, as the search and tag panel
  // switches do.
  const auto button = [this, bar, place](const QString& name, const QString& hint,
                                         const char* picture, auto slot) {
    auto* action = new QAction(hint, bar);
    connect(action, &QAction::triggered, this, slot);
    return place(action, name, picture);
  };

  auto* addMenu = new QMenu(this);
  QAction* addFiles = Command(u"add1"_s, u"Добавить файлы..."_s, &Playlist::AddFiles);
  addMenu->addAction(addFiles);
  addMenu->addAction(Command(u"N87"_s, u"Добавить папку..."_s, &Playlist::AddFolderCommand));
  addMenu->addAction(
      Command(u"N19"_s, u"Загрузить TXT с путями файлов"_s, &Playlist::LoadPathList));
  addMenu->addAction(Command(u"N21"_s, u"Загрузить недавний плейлист \"playlist.txt\""_s,
                             &Playlist::LoadDefaultPlaylist));
  addMenu->addAction(
      Command(u"N23"_s, u"Добавить после текущего..."_s, &Playlist::AddAfterCurrent));
  dropDown(u"ToolButtonAdd"_s, u"Добавить"_s, addMenu, addFiles, "list-add");
  // Icons are assigned by caption, so each text must repeat the action's caption above; a changed
  // caption has to be changed in both places.
  SetMenuIcons(addMenu, {{u"Добавить файлы...", "document-open"},
                         {u"Добавить папку...", "folder-open"},
                         {u"Загрузить TXT с путями файлов", "text-x-generic"},
                         {u"Загрузить недавний плейлист \"playlist.txt\"", "document-revert"},
                         {u"Добавить после текущего...", "list-add"}});

  auto* saveMenu = new QMenu(this);
  QAction* save = Command(u"N4"_s, u"Сохранить"_s, &Playlist::SaveDefaultPlaylist);
  saveMenu->addAction(save);
  saveMenu->addAction(Command(u"N88"_s, u"Сохранить в..."_s, &Playlist::SaveAs));
  saveMenu->addAction(
      Command(u"N89"_s, u"Сохранить только пути файлов"_s, &Playlist::SavePathsOnly));
  dropDown(u"ToolButtonSave"_s, u"Сохранить"_s, saveMenu, save, "document-save");

  auto* deleteMenu = new QMenu(this);
  QAction* remove = Command(u"N24"_s, u"Удалить из плейлиста"_s, &Playlist::RemoveSelected);
  deleteMenu->addAction(remove);
  deleteMenu->addAction(Command(u"clear1"_s, u"Удалить все"_s, &Playlist::RemoveAll));
  dropDown(u"ToolButtonDelete"_s, u"Удалить"_s, deleteMenu, remove, "list-remove");

  button(u"ToolButton62"_s, u"Переместить вверх"_s, "go-up", [this] { playlist_.MoveUp(); });
  button(u"ToolButton64"_s, u"Переместить вниз"_s, "go-down", [this] { playlist_.MoveDown(); });
  bar->addSeparator();
  button(u"ToolButtonSort"_s, u"Рассортировать по алфавиту"_s, "view-list-details",
         [this] { playlist_.SortByFile(); });
  button(u"ToolButtonShuffle"_s, u"Случайный порядок"_s, "media-playlist-shuffle",
         [this] { playlist_.RandomOrder(); });
  button(u"ToolButtonAfterCurrent"_s, u"Переместить в след за текущим"_s, "go-next",
         [this] { playlist_.MoveAfterCurrent(); });
  button(u"ToolButtonShowCurrent"_s, u"Показать текущий"_s, "media-playback-start",
         [this] { playlist_.ShowCurrent(); });
  bar->addSeparator();
  button(u"ToolButtonReread"_s, u"Перечитать ID3 теги"_s, "view-refresh",
         [this] { playlist_.Tags().RereadTags(); });
  button(u"ToolButtonDuration"_s, u"Узнать длительность"_s, "document-properties",
         [this] { playlist_.Tags().ReadDuration(); });
  // With no row selected SelectedRow is negative, and no signal is sent.
  button(u"ToolButtonChat"_s, u"Добавить в чат"_s, "mail-send", [this] {
    const int row = playlist_.Table().SelectedRow();
    if (row >= 0) {
      emit TitleForChat(playlist_.Table().Row(row).Title);
    }
  });
  bar->addSeparator();
  // The slot is empty because the binding does the work: the action works on SearchPanelShown, and
  // the panel made in BuildSearchPanel follows that state. The switch for the tag panel below
  // works the same way through its Visible state.
  Bind(button(u"sSpeedButton12"_s, u"Поиск"_s, "edit-find", [] {}),
       playlist_.Options.SearchPanelShown);
  // Kept in a member and also opened from the table header's context menu, so both places show the
  // same check marks.
  columnMenu_ = BuildColumnMenu();
  dropDown(u"ToolButtonColumns"_s, u"Отображение колонок"_s, columnMenu_, nullptr,
           "view-list-details");
  dropDown(u"ToolButtonSettings"_s, u"Настройки"_s, BuildSettingsMenu(), nullptr,
           "preferences-system");
  Bind(button(u"sSpeedButton7"_s, u"ID3 Данные"_s, "audio-x-generic", [] {}),
       playlist_.Tags().Visible);
  bar->addSeparator();
  button(u"ToolButton45"_s, u"Отменить текущую операцию"_s, "edit-clear",
         [this] { playlist_.Cancel(); });
  return bar;
}

// One checkable entry per column, showing whether the column is shown.
QMenu* PlaylistPage::BuildColumnMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(u"ColumnMenu"_s);
  const QString names[PlaylistTable::kColumnCount] = {u"N75"_s, u"N76"_s, u"N78"_s, u"N81"_s,
                                                      u"N86"_s};
  for (int c = 0; c < PlaylistTable::kColumnCount; ++c) {
    auto* action = menu->addAction(kColumnCaptions[c]);
    action->setObjectName(names[c]);
    action->setCheckable(true);
    Observable<bool>& shown = playlist_.Options.ColumnShown[static_cast<std::size_t>(c)];
    Follow<bool>(action, shown, [action](const bool& on) { action->setChecked(on); });
    // Connected to triggered and not to toggled: setChecked from the state emits only toggled, so
    // following the state does not call ToggleColumn and flip the column back.
    connect(action, &QAction::triggered, this, [this, c] { playlist_.ToggleColumn(c); });
  }
  view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the header's coordinates, while popup wants the screen's.
  connect(
      view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
      [this, menu](const QPoint& at) { menu->popup(view_->horizontalHeader()->mapToGlobal(at)); });
  return menu;
}

// Each entry is bound straight to a setting, so the menu needs no slots of its own.
QMenu* PlaylistPage::BuildSettingsMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(u"SettingsMenu"_s);
  StationSettings::ContentSection& content = station_.Settings().Content;
  const std::pair<const QString, Observable<bool>*> items[] = {
      {u"Название"_s, &content.Title},
      {u"Время"_s, &content.Time},
      {u"Битрейт"_s, &content.Bitrate},
      {u"Очищать перед загрузкой"_s, &content.ClearOnLoad},
      {u"Отображать сетку"_s, &playlist_.Options.ShowGrid},
  };
  for (const auto& [caption, state] : items) {
    Bind(menu->addAction(caption), *state);
  }
  // Names the grid entry, which is the last in the list; a new entry must go before it or it would
  // take over this name.
  menu->actions().last()->setObjectName(u"N55"_s);
  return menu;
}

// Builds the table's right-click menu. Commands of the playlist are connected to it directly;
// those that need the selected row look it up when they are triggered, not when the menu is built,
// so the menu can be made once and kept.
void PlaylistPage::BuildContextMenu() {
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(u"PopupMenu1"_s);
  QMenu* m = contextMenu_;
  QAction* play = m->addAction(u"Воспроизвести в радио"_s, this, [this] {
    const int row = playlist_.Table().SelectedRow();
    if (row >= 0) {
      emit PlayRowRequested(row);
    }
  });
  m->setDefaultAction(play);
  QAction* add = m->addAction(u"Добавить"_s, &playlist_, &Playlist::AddFiles);
  add->setShortcut(QKeySequence(u"Ctrl+Ins"_s));
  QAction* del = m->addAction(u"Удалить"_s, &playlist_, &Playlist::RemoveSelected);
  del->setShortcut(QKeySequence(u"Ctrl+Del"_s));
  m->addSeparator();
  m->addAction(u"Добавить в чат"_s, this, [this] {
    const int row = playlist_.Table().SelectedRow();
    if (row >= 0) {
      emit TitleForChat(playlist_.Table().Row(row).Title);
    }
  });
  m->addAction(u"Узнать длительность"_s, this, [this] { playlist_.Tags().ReadDuration(); });
  m->addAction(u"Перечитать ID3 теги"_s, this, [this] { playlist_.Tags().RereadTags(); });
  // The selected title is handed to the poll as a new option's text; with no row selected nothing
  // is added.
  m->addAction(u"Добавить как вариант опроса"_s, this, [this] {
     const int row = playlist_.Table().SelectedRow();
     if (row >= 0) {
       station_.Poll().AddOptionText(playlist_.Table().Row(row).Title);
     }
   })->setObjectName(u"N39"_s);
  m->addSeparator();
  QMenu* copy = m->addMenu(u"Скопировать"_s);
  // The copy entries differ only in the column they pass to CopySelected; the file name has no
  // column of its own and is cut from the path by CopyFileName.
  copy->addAction(u"Скопировать название в буфер"_s, this,
                  [this] { CopySelected(PlaylistTable::kTitle); });
  copy->addAction(u"Скопировать путь файла в буфер"_s, this,
                  [this] { CopySelected(PlaylistTable::kPath); });
  copy->addAction(u"Скопировать имя файла в буфер"_s, this, [this] { CopyFileName(); });
  copy->addAction(u"Скопировать длительность в буфер"_s, this,
                  [this] { CopySelected(PlaylistTable::kDuration); });
  m->addAction(u"Показать текущий"_s, &playlist_, &Playlist::ShowCurrent);
  m->addSeparator();
  m->addAction(u"Рассортировать по алфавиту"_s, &playlist_, &Playlist::SortByFile);
  m->addAction(u"Случайный порядок"_s, &playlist_, &Playlist::RandomOrder);
  m->addSeparator();
  // The window's player commands play the selected row's file.
  playPreview_ = m->addAction(u"Прослушать"_s);
  playPreview_->setShortcut(QKeySequence(u"Ctrl+P"_s));
  playPreview_->setEnabled(false);  // until the player commands are wired to it
  playPreview_->setObjectName(u"PlayPreview1"_s);
  m->addAction(u"Воспроизвести в системе"_s, this, [this] { OpenSelected(); });
  // SelectedPath is empty when no row is selected, and the converter is then given that empty
  // path.
  m->addAction(u"Конвертировать..."_s, this, [this] {
     station_.Converter().Fill(SelectedPath());
   })->setObjectName(u"N68"_s);
  m->addAction(u"Открыть папку с этим файлом"_s, this, [this] { OpenSelectedFolder(); });
  m->addSeparator();
  m->addAction(u"Переместить в след за текущим"_s, &playlist_, &Playlist::MoveAfterCurrent);
  QMenu* file = m->addMenu(u"Операции с файлом"_s);
  file->addAction(u"Переименовать..."_s, this, [this] { RenameSelected(); });
  file->addAction(u"Удалить файл с диска"_s, &playlist_, &Playlist::DeleteFromDisk);
  file->addAction(u"Свойства файла..."_s, this, [this] {
    const QString path = SelectedPath();
    if (!path.isEmpty()) {
      ShowFileProperties(this, path);
    }
  });
  // A table view reports this position in its viewport's coordinates, below the header, so the
  // viewport does the mapping and not the view.
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { contextMenu_->popup(view_->viewport()->mapToGlobal(at)); });
  // Matched by caption as in the tool bar's menus. The entries of the submenus are not in this
  // list.
  SetMenuIcons(m, {{u"Воспроизвести в радио", "media-playback-start"},
                   {u"Добавить", "list-add"},
                   {u"Удалить", "list-remove"},
                   {u"Добавить в чат", "insert-text"},
                   {u"Узнать длительность", "chronometer"},
                   {u"Перечитать ID3 теги", "view-refresh"},
                   {u"Добавить как вариант опроса", "view-statistics"},
                   {u"Скопировать", "edit-copy"},
                   {u"Показать текущий", "go-jump"},
                   {u"Рассортировать по алфавиту", "view-sort-ascending"},
                   {u"Случайный порядок", "media-playlist-shuffle"},
                   {u"Прослушать", "audio-headphones"},
                   {u"Воспроизвести в системе", "multimedia-player"},
                   {u"Конвертировать...", "document-revert"},
                   {u"Открыть папку с этим файлом", "folder-open"},
                   {u"Переместить в след за текущим", "go-down"},
                   {u"Операции с файлом", "document-properties"},
                   {u"Переименовать...", "document-edit"},
                   {u"Удалить файл с диска", "edit-delete"},
                   {u"Свойства файла...", "document-properties"}});
  // The shortcuts shown in the menu work while the table has the focus, the menu closed.
  for (QAction* action : m->actions()) {
    if (!action->shortcut().isEmpty()) {
      // Limits the keys to the table and its children, so Ctrl+Del pressed in the search field or
      // the tag panel does not remove playlist rows.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // An action's shortcut is active only through a widget that holds it, and the closed menu
      // does not have the focus; the view now holds the same action.
      view_->addAction(action);
    }
  }
}

// Refits the title column whenever the viewport's size changes. The event is then passed on, so
// the table still does its own resize work.
bool PlaylistPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Resize) {
    FillWidth();
  }
  return QWidget::eventFilter(watched, event);
}

// Gives the title column the width the other columns leave free, but no less than its stored width
// or its caption. With a viewport of 800 and other columns of 350 in all, a title stored at 200
// becomes 450; at a viewport of 500 only 150 is left, so it stays at 200 and the table scrolls
// sideways.
void PlaylistPage::FillWidth() {
  QHeaderView* header = view_->horizontalHeader();
  const int stored = ColumnWidth(station_.Settings(), PlaylistTable::kTitle).Get();
  if (stored <= 0) {
    return;  // the title is not shown
  }
  int others = 0;
  for (int c = 0; c < PlaylistTable::kColumnCount; ++c) {
    // Hidden columns have the size 0 and so take nothing from the title.
    others += c == PlaylistTable::kTitle ? 0 : header->sectionSize(c);
  }
  const int want = std::max(
      {stored, CaptionWidth(header, PlaylistTable::kTitle), view_->viewport()->width() - others});
  if (header->sectionSize(PlaylistTable::kTitle) != want) {
    // resizeSection emits sectionResized before it returns, so holding the flag around this one
    // call is enough to keep the stretched width out of the settings. The size test above avoids
    // needless resizes.
    filling_ = true;
    header->resizeSection(PlaylistTable::kTitle, want);
    filling_ = false;
  }
}

// The search text, the searched column and the panel's visibility live in the playlist's options;
// the button and the Enter key both run the same Search, which takes no arguments.
QWidget* PlaylistPage::BuildSearchPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(u"Panel34"_s);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(panel);
  edit->setObjectName(u"Edit26"_s);
  Bind(edit, playlist_.Options.SearchText);
  auto* go = new QPushButton(u"Поиск"_s, panel);
  go->setObjectName(u"SpeedButton1"_s);
  connect(go, &QPushButton::clicked, &playlist_, &Playlist::Search);
  connect(edit, &QLineEdit::returnPressed, &playlist_, &Playlist::Search);
  layout->addWidget(edit, 1);
  layout->addWidget(go);
  auto* choices = new QButtonGroup(panel);
  for (int c = 0; c < PlaylistTable::kColumnCount; ++c) {
    auto* radio = new QRadioButton(kColumnCaptions[c], panel);
    // The button's id is the column number, so the id can be stored as SearchColumn and a stored
    // column can find its button.
    choices->addButton(radio, c);
    layout->addWidget(radio);
  }
  Follow<int>(choices, playlist_.Options.SearchColumn, [choices](const int& c) {
    // A stored column without a button gives null, and the present choice then stays.
    if (QAbstractButton* b = choices->button(c)) {
      b->setChecked(true);
    }
  });
  // idClicked comes only from the operator's click, not from setChecked, so showing the state does
  // not set it again.
  connect(choices, &QButtonGroup::idClicked, this,
          [this](int c) { playlist_.Options.SearchColumn.Set(c); });
  Follow<bool>(panel, playlist_.Options.SearchPanelShown,
               [panel](const bool& on) { panel->setVisible(on); });
  return panel;
}

// Makes the bar and its cancel button. Position and maximum are separate states that change one
// after the other, so one function reads both and is run for either.
QWidget* PlaylistPage::BuildProgress() {
  auto* row = new QWidget(this);
  row->setObjectName(u"PanelProgress"_s);
  progressPanel_ = row;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(row);
  progress_->setObjectName(u"ProgressBar3"_s);
  progress_->setTextVisible(false);
  // A finished operation leaves the bar empty, not full: it shows progress only while there is
  // some.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  const auto show = [this] {
    const int max = playlist_.ProgressMaximum.Get();
    const int at = playlist_.ProgressPosition.Get();
    // The upper end is at least 1, because QProgressBar shows a moving busy bar for the range 0 to
    // 0.
    progress_->setRange(0, std::max(1, max));
    // Position 4 of 10 is drawn as 4; 10 of 10 goes back to 0, and so does any position while the
    // maximum is 0.
    progress_->setValue(at > 0 && at < max ? at : 0);
  };
  Follow<int>(progress_, playlist_.ProgressPosition, [show](int) { show(); });
  Follow<int>(progress_, playlist_.ProgressMaximum, [show](int) { show(); });
  auto* cancel = new QToolButton(row);
  cancel->setObjectName(u"ProgressCancel"_s);
  cancel->setText(u"X"_s);
  cancel->setToolTip(u"Отменить текущую операцию"_s);
  connect(cancel, &QToolButton::clicked, &playlist_, &Playlist::Cancel);
  layout->addWidget(progress_, 1);
  layout->addWidget(cancel);
  return row;
}

// Makes the side panel for the selected file's tags. The fields are bound to the tag panel's
// states and the buttons call its commands, so no tag data is kept in the page.
QWidget* PlaylistPage::BuildTagPanel() {
  TagPanel& tags = playlist_.Tags();
  auto* panel = new QWidget(this);
  panel->setObjectName(u"PanelID3"_s);
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(u"ID3v2 Данные"_s, panel);
  auto* form = new QFormLayout(group);
  // Makes one labelled line bound to one tag; the order of the calls is the order of the rows.
  const auto field = [group, form](const QString& name, const QString& label,
                                   Observable<QString>& state) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    Bind(edit, state);
    form->addRow(label, edit);
    return edit;
  };
  field(u"idartist"_s, u"Исполнитель:"_s, tags.Artist);
  field(u"idtitle"_s, u"Заголовок:"_s, tags.Title);
  field(u"idalbum"_s, u"Альбом:"_s, tags.Album);
  field(u"idyear"_s, u"Год:"_s, tags.Year);
  field(u"idgenre"_s, u"Жанр:"_s, tags.Genre);

  auto* rateRow = new QHBoxLayout;
  auto* down = new QToolButton(group);
  down->setObjectName(u"sSpeedButton11"_s);
  down->setText(u"-"_s);
  down->setToolTip(u"Понизить рейтинг"_s);
  auto* rate = new QSpinBox(group);
  rate->setObjectName(u"idrate"_s);
  // The spin box clamps to this range, so a rating entered here is between 0 and 5.
  rate->setRange(0, 5);
  Bind(rate, tags.Rate);
  auto* up = new QToolButton(group);
  up->setObjectName(u"sSpeedButton10"_s);
  up->setText(u"+"_s);
  up->setToolTip(u"Повысить рейтинг"_s);
  // The buttons go through the tag panel's own commands rather than stepping the spin box, and the
  // box shows the result through its binding.
  connect(down, &QToolButton::clicked, this, [&tags] { tags.RatingDown(); });
  connect(up, &QToolButton::clicked, this, [&tags] { tags.RatingUp(); });
  rateRow->addWidget(down);
  rateRow->addWidget(rate, 1);
  rateRow->addWidget(up);
  form->addRow(u"Рейтинг:"_s, rateRow);

  auto* fileRow = new QHBoxLayout;
  auto* file = new QLineEdit(group);
  file->setObjectName(u"idfn"_s);
  Bind(file, tags.File);
  auto* pick = new QToolButton(group);
  pick->setObjectName(u"sSpeedButton6"_s);
  pick->setText(u"..."_s);
  connect(pick, &QToolButton::clicked, this, [&tags] { tags.PickFile(); });
  fileRow->addWidget(file, 1);
  fileRow->addWidget(pick);
  form->addRow(u"Файл:"_s, fileRow);

  auto* update = new QCheckBox(u"Обновлять данные по клику таблицы"_s, group);
  update->setObjectName(u"UpdateTagPanelOnClick"_s);
  Bind(update, tags.UpdateTagPanelOnClick);
  form->addRow(update);
  outer->addWidget(group);

  auto* copy = new QPushButton(u"Копировать в ID3v1"_s, panel);
  copy->setObjectName(u"sBitBtn19"_s);
  connect(copy, &QPushButton::clicked, this, [&tags] { tags.CopyToId3v1(); });
  auto* save = new QPushButton(u"Сохранить изменения"_s, panel);
  save->setObjectName(u"Button31"_s);
  // After saving, the core's selection is put on the view again, so the two agree whatever the
  // save did to the rows.
  connect(save, &QPushButton::clicked, this, [this, &tags] {
    tags.Save();
    SyncSelectionFromCore();
  });
  outer->addWidget(copy);
  outer->addWidget(save);
  outer->addStretch(1);
  Follow<bool>(panel, tags.Visible, [panel](const bool& on) { panel->setVisible(on); });
  return panel;
}

// An empty result stands for no selected row; most callers test for it and then do nothing.
QString PlaylistPage::SelectedPath() const {
  const int row = playlist_.Table().SelectedRow();
  return row < 0 ? QString() : playlist_.Table().Row(row).Path;
}

// Copies the text the table gives for the column, so the clipboard gets the same form as
// PlaylistTable::Field returns; without a selected row the clipboard keeps its contents.
void PlaylistPage::CopySelected(int column) {
  const int row = playlist_.Table().SelectedRow();
  if (row >= 0) {
    QApplication::clipboard()->setText(PlaylistTable::Field(playlist_.Table().Row(row), column));
  }
}

// Only the last part of the path goes to the clipboard: "/music/a/song.mp3" gives "song.mp3".
void PlaylistPage::CopyFileName() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    QApplication::clipboard()->setText(QFileInfo(path).fileName());
  }
}

void PlaylistPage::OpenSelected() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    OpenInSystem(station_.FileTools, path);
  }
}

void PlaylistPage::OpenSelectedFolder() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    // Cuts the path before its last slash, so "/music/a/song.mp3" opens "/music/a". Paths are
    // expected with forward slashes, as Qt writes them.
    OpenInSystem(station_.FileTools, path.left(path.lastIndexOf(u'/')));
  }
}

// Gathers the file's size and time from the folder listing and the rest from its tags, read anew
// from the file and not taken from the playlist row. A file that cannot be listed gets a default
// entry, so the window still opens. The message box is modal and holds the caller until it is
// closed.
void PlaylistPage::ShowFileProperties(QWidget* parent, const QString& path) {
  // By the path's own bytes, as every other look at the file.
  const FolderListing::Entry info = FolderListing::About(path).value_or(FolderListing::Entry{});
  const AudioTags tags = TagReader::Read(path);
  const QString text = path + u"\n\n"_s + u"Размер: "_s + QString::number(info.size) +
                       u" байт\n"_s + u"Изменен: "_s + TimeText::DateTime(info.modified) + u"\n"_s +
                       u"Исполнитель: "_s + tags.artist + u"\n"_s + u"Заголовок: "_s + tags.title +
                       u"\n"_s + u"Альбом: "_s + tags.album + u"\n"_s + u"Время: "_s +
                       TimeText::GetTime(tags.seconds) + u"\n"_s + u"Битрейт: "_s +
                       QString::number(tags.bitrate);
  QMessageBox::information(parent, u"Свойства файла"_s, text);
}

// Asks for a new name, starting from the one the playlist proposes, and leaves the renaming to the
// core. The selection is tested first so that no dialog opens without a row.
void PlaylistPage::RenameSelected() {
  if (playlist_.Table().SelectedRow() < 0) {
    return;
  }
  bool ok = false;
  const QString name = QInputDialog::getText(this, u"Переименовывание"_s, u"Введите новое имя:"_s,
                                             QLineEdit::Normal, playlist_.RenameDefault(), &ok);
  // Cancel leaves ok false and changes nothing. A confirmed name goes to Rename as typed, even
  // when it is empty.
  if (ok) {
    playlist_.Rename(name);
  }
}

}  // namespace tw
