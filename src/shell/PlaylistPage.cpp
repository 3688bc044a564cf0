/*
 * Builds the playlist page: a table view over the core's PlaylistTable seen through an icon proxy,
 * a tag panel beside it, a tool bar above, and search and progress rows below. Buttons and menu
 * entries call Playlist, its TagPanel and other parts of the station, and observed state flows
 * back into the widgets. The selection is mirrored both ways between view and table, with syncing_
 * stopping the echo. Playing a row and sending a title to the chat are left to whoever receives
 * the page's signals.
 */
#include "shell/PlaylistPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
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
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "audience/Poll.h"
#include "convert/Mp3Converter.h"
#include "platform/tags/TagReader.h"
#include "playlist/Playlist.h"
#include "playlist/TagPanel.h"
#include "report/TimeText.h"
#include "shell/Binding.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// Row icons: the facet gives each row's icon as a number; they are drawn only while
// "Значки в таблице" is on.
class IconModel : public QIdentityProxyModel {
 public:
  // The three icons are taken from the application's style once, so painting a cell only picks one
  // of them.
  IconModel(Observable<bool>& shown, QObject* parent)
      : QIdentityProxyModel(parent),
        shown_(shown),
        normal_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
        onAir_(QApplication::style()->standardIcon(QStyle::SP_MediaPlay)),
        missing_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

  // Only the decoration is answered here; texts, alignment and the other roles come from the table
  // unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DecorationRole) {
      return QIdentityProxyModel::data(index, role);
    }
    // An empty variant means no icon, both while icons are switched off and in the columns other
    // than the title.
    if (!shown_.Get() || index.column() != PlaylistTable::kTitle) {
      return {};
    }
    // The icon number is read through the proxy with the same index, as an identity proxy keeps
    // rows and columns. A number other than the two named cases gets the plain file icon.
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

  // Turning icons on or off changes nothing in the source table, so the view has to be told to ask
  // again. With 20 rows the signal covers rows 0 to 19 of column 0.
  void Redraw() {
    // An empty table would give the last row as -1, which is no valid index.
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

// Maps a column number to its stored width. The number is not checked, so callers must keep it
// from 0 to 4; the reference returned is to the settings field, not to the local array.
Observable<int>& ColumnWidth(StationSettings& settings, int column) {
  StationSettings::PlaylistSection& p = settings.Playlist;
  Observable<int>* widths[] = {&p.Column0Width, &p.Column1Width, &p.Column2Width, &p.Column3Width,
                               &p.Column4Width};
  return *widths[column];
}

// In column order, since the index is the column number; the column menu and the search choices
// both take their captions from here.
const QString kColumnCaptions[PlaylistTable::kColumnCount] = {
    u"Заголовок"_s, u"Файл"_s, u"Рейтинг"_s, u"Время"_s, u"Битрейт"_s};

}  // namespace

// The order matters: setModel creates the selection model that BindTable connects to, and the
// menus built later attach themselves to view_ and its header. The bar, the search row and the
// progress row become children of the page at creation and find their place in the layout at the
// end.
PlaylistPage::PlaylistPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), playlist_(station.Playlist()) {
  setObjectName(u"PlaylistPage"_s);

  view_ = new QTableView(this);
  view_->setObjectName(u"ListView1"_s);
  auto* icons = new IconModel(playlist_.Options.ShowIcons, view_);
  // The identity proxy keeps row numbers, so a row of the view is used directly as a row of the
  // core's table throughout this class.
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

void PlaylistPage::BindTable() {
  view_->setShowGrid(playlist_.Options.ShowGrid.Get());
  Follow<bool>(view_, playlist_.Options.ShowGrid,
               [this](const bool& on) { view_->setShowGrid(on); });
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows stand in playlist order. Sorting in the view would part its row numbers from the table's;
  // the sort command reorders the playlist itself instead.
  view_->setSortingEnabled(false);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  // Row height follows the font with 4 pixels to spare, so a font 16 pixels high gives rows of 20.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setStretchLastSection(false);
  view_->horizontalHeader()->setSectionsClickable(false);
  // Without this the style's own minimum would keep columns from being made very narrow.
  view_->horizontalHeader()->setMinimumSectionSize(0);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  // Column widths are the [Playlist] settings, both ways.
  for (int c = 0; c < PlaylistTable::kColumnCount; ++c) {
    Observable<int>& width = ColumnWidth(station_.Settings(), c);
    Follow<int>(view_->horizontalHeader(), width,
                [this, c](const int& w) { view_->horizontalHeader()->resizeSection(c, w); });
  }
  // Raised by the operator's dragging and by resizeSection above alike. The circle ends because
  // resizing a section to the width it already has raises no signal.
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
    if (c >= 0 && c < PlaylistTable::kColumnCount) {
      ColumnWidth(station_.Settings(), c).Set(w);
    }
  });

  // The two directions of the selection: the view's changes go to the table, the table's go to the
  // view.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PlaylistPage::SyncSelectionToCore);
  connect(&playlist_.Table(), &PlaylistTable::SelectionChanged, this,
          &PlaylistPage::SyncSelectionFromCore);
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // Clicking a row that is already selected raises no selectionChanged, so the selection is
    // passed on here too, before the core handles the click.
    SyncSelectionToCore();
    playlist_.RowClicked(index.row());
  });
  // The page does not start playback itself; it reports the row and leaves the rest to the
  // receiver.
  connect(view_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { emit PlayRowRequested(index.row()); });
  connect(&playlist_, &Playlist::ScrollTo, this, [this](int row) {
    // The index has to come from the view's own model, the proxy, and not from the core's table.
    view_->scrollTo(view_->model()->index(row, 0), QAbstractItemView::EnsureVisible);
  });
  connect(&playlist_, &Playlist::FocusTable, view_, [this] { view_->setFocus(); });
}

// Copies the view's selected rows into the table. While syncing_ is set, a SelectionChanged coming
// back from SetSelection finds SyncSelectionFromCore returning at once, so the view is not
// rewritten in the middle of the operator's selecting.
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

// The opposite direction, under the same flag: the selectionChanged that select() raises is
// ignored by SyncSelectionToCore.
void PlaylistPage::SyncSelectionFromCore() {
  if (syncing_) {
    return;
  }
  syncing_ = true;
  QItemSelection selection;
  const QAbstractItemModel* model = view_->model();
  for (int row : playlist_.Table().SelectedRows()) {
    // The range runs to the last column because selectedRows() reports only rows selected across
    // all columns; a row selected in column 0 alone would be lost on the next pass to the core.
    selection.select(model->index(row, 0), model->index(row, PlaylistTable::kColumnCount - 1));
  }
  // ClearAndSelect replaces the old selection, so an empty list from the table clears the view.
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

// Makes a named action owned by the page that runs one parameterless Playlist command. The name
// can be used to find the action; a null command leaves it unconnected.
QAction* PlaylistPage::Command(const QString& objectName, const QString& text,
                               void (Playlist::*command)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(objectName);
  if (command != nullptr) {
    connect(action, &QAction::triggered, &playlist_, command);
  }
  return action;
}

QWidget* PlaylistPage::BuildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(u"ToolBar1"_s);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Makes a button with a menu in one of two forms. With a main action, a click on the face
  // triggers it and the arrow opens the menu; with null, a click anywhere opens the menu.
  const auto dropDown = [bar](const QString& name, const QString& text, QMenu* menu,
                              QAction* main) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setMenu(menu);
    if (main != nullptr) {
      button->setPopupMode(QToolButton::MenuButtonPopup);
      // Goes through the action rather than the command, so the button does just what the menu
      // entry does. For the add button, main is the action add1.
      QObject::connect(button, &QToolButton::clicked, main, &QAction::trigger);
    } else {
      button->setPopupMode(QToolButton::InstantPopup);
    }
    bar->addWidget(button);
    return button;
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
  dropDown(u"ToolButtonAdd"_s, u"Добавить"_s, addMenu, addFiles);

  auto* saveMenu = new QMenu(this);
  QAction* save = Command(u"N4"_s, u"Сохранить"_s, &Playlist::SaveDefaultPlaylist);
  saveMenu->addAction(save);
  saveMenu->addAction(Command(u"N88"_s, u"Сохранить в..."_s, &Playlist::SaveAs));
  saveMenu->addAction(
      Command(u"N89"_s, u"Сохранить только пути файлов"_s, &Playlist::SavePathsOnly));
  dropDown(u"ToolButtonSave"_s, u"Сохранить"_s, saveMenu, save);

  auto* deleteMenu = new QMenu(this);
  QAction* remove = Command(u"N24"_s, u"Удалить из плейлиста"_s, &Playlist::RemoveSelected);
  deleteMenu->addAction(remove);
  deleteMenu->addAction(Command(u"clear1"_s, u"Удалить все"_s, &Playlist::RemoveAll));
  dropDown(u"ToolButtonDelete"_s, u"Удалить"_s, deleteMenu, remove);

  // For plain buttons: the hint serves as caption as well, since the bar shows text only. The slot
  // may be a lambda of any type.
  const auto button = [this, bar](const QString& name, const QString& hint, auto slot) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(hint);
    b->setToolTip(hint);
    connect(b, &QToolButton::clicked, this, slot);
    bar->addWidget(b);
    return b;
  };
  button(u"ToolButton62"_s, u"Переместить вверх"_s, [this] { playlist_.MoveUp(); });
  button(u"ToolButton64"_s, u"Переместить вниз"_s, [this] { playlist_.MoveDown(); });
  bar->addSeparator();
  button(u"ToolButtonSort"_s, u"Рассортировать по алфавиту"_s, [this] { playlist_.SortByFile(); });
  button(u"ToolButtonShuffle"_s, u"Случайный порядок"_s, [this] { playlist_.RandomOrder(); });
  button(u"ToolButtonAfterCurrent"_s, u"Переместить в след за текущим"_s,
         [this] { playlist_.MoveAfterCurrent(); });
  button(u"ToolButtonShowCurrent"_s, u"Показать текущий"_s, [this] { playlist_.ShowCurrent(); });
  bar->addSeparator();
  button(u"ToolButtonReread"_s, u"Перечитать ID3 теги"_s,
         [this] { playlist_.Tags().RereadTags(); });
  button(u"ToolButtonDuration"_s, u"Узнать длительность"_s,
         [this] { playlist_.Tags().ReadDuration(); });
  button(u"ToolButtonChat"_s, u"Добавить в чат"_s, [this] {
    const int row = playlist_.Table().SelectedRow();
    // A negative row stands for no selection, here and in the other commands on the selected row;
    // nothing is emitted then.
    if (row >= 0) {
      emit TitleForChat(playlist_.Table().Row(row).Title);
    }
  });
  bar->addSeparator();
  // The slot is empty because button() requires one; the binding to SearchPanelShown does the
  // work, and BuildSearchPanel shows or hides its panel from the same state.
  QToolButton* search = button(u"sSpeedButton12"_s, u"Поиск"_s, [] {});
  Bind(search, playlist_.Options.SearchPanelShown);
  // One menu serves two places: this button, and the right click on the table's header connected
  // in BuildColumnMenu.
  columnMenu_ = BuildColumnMenu();
  dropDown(u"ToolButtonColumns"_s, u"Отображение колонок"_s, columnMenu_, nullptr);
  dropDown(u"ToolButtonSettings"_s, u"Настройки"_s, BuildSettingsMenu(), nullptr);
  QToolButton* id3 = button(u"sSpeedButton7"_s, u"ID3 Данные"_s, [] {});
  // The same state decides in BuildTagPanel whether the panel beside the table is visible.
  Bind(id3, playlist_.Tags().Visible);
  bar->addSeparator();
  button(u"ToolButton45"_s, u"Отменить текущую операцию"_s, [this] { playlist_.Cancel(); });
  return bar;
}

// Builds the check list of columns and also attaches it to the header, so view_ must exist by now.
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
    // The check mark follows the state, while the operator's choice goes through ToggleColumn.
    // triggered is not raised by setChecked, so updating the mark does not toggle the column
    // again.
    Follow<bool>(action, shown, [action](const bool& on) { action->setChecked(on); });
    connect(action, &QAction::triggered, this, [this, c] { playlist_.ToggleColumn(c); });
  }
  view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The point arrives in the header's coordinates and is turned into screen coordinates for
  // popup().
  connect(
      view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
      [this, menu](const QPoint& at) { menu->popup(view_->horizontalHeader()->mapToGlobal(at)); });
  return menu;
}

QMenu* PlaylistPage::BuildSettingsMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(u"SettingsMenu"_s);
  StationSettings::ContentSection& content = station_.Settings().Content;
  // Pairs each caption with the observable it switches; the first four are stored in the settings'
  // Content section, the last is an option of the playlist.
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
  // The name N55 goes to the grid entry by position, so that entry has to stay last in the list
  // above.
  menu->actions().last()->setObjectName(u"N55"_s);
  return menu;
}

// Builds the table's right-click menu. Entries that need no row of their own go straight to
// Playlist; the rest look up the selected row when they are chosen, not when the menu opens.
void PlaylistPage::BuildContextMenu() {
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(u"PopupMenu1"_s);
  QMenu* m = contextMenu_;
  const auto later = [m](const QString& text, const QString& shortcut = QString()) {
    // Its command belongs to a facet not in the window yet.
    QAction* a = m->addAction(text);
    if (!shortcut.isEmpty()) {
      a->setShortcut(QKeySequence(shortcut));
    }
    a->setEnabled(false);
    return a;
  };
  QAction* play = m->addAction(u"Воспроизвести в радио"_s, this, [this] {
    const int row = playlist_.Table().SelectedRow();
    if (row >= 0) {
      emit PlayRowRequested(row);
    }
  });
  // The default entry is only drawn in bold; the double click is handled separately in BindTable.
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
  m->addAction(u"Добавить как вариант опроса"_s, this, [this] {
     const int row = playlist_.Table().SelectedRow();
     if (row >= 0) {
       // The title becomes the text of a new poll option; without a selected row the poll is not
       // touched.
       station_.Poll().AddOptionText(playlist_.Table().Row(row).Title);
     }
   })->setObjectName(u"N39"_s);
  m->addSeparator();
  QMenu* copy = m->addMenu(u"Скопировать"_s);
  // The copy entries differ only in the column given to CopySelected, except the file name, which
  // is no column and has a method of its own.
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
  later(u"Прослушать"_s, u"Ctrl+P"_s);
  m->addAction(u"Воспроизвести в системе"_s, this, [this] { OpenSelected(); });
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
  // A scroll area reports the point in its viewport's coordinates. Mapping it through the view
  // itself would shift the menu by the height of the header.
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { contextMenu_->popup(view_->viewport()->mapToGlobal(at)); });
}

// Builds the search row: the text, the button and one choice per column. Enter in the field and
// the button run the same Search, which takes no arguments, while text and column are kept in the
// playlist's options.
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
    // The button's id is the column number, so the group converts between choice and column
    // without a table.
    choices->addButton(radio, c);
    layout->addWidget(radio);
  }
  Follow<int>(choices, playlist_.Options.SearchColumn, [choices](const int& c) {
    // A column number without a button, such as one out of range, leaves the present choice
    // standing.
    if (QAbstractButton* b = choices->button(c)) {
      b->setChecked(true);
    }
  });
  // idClicked comes from the operator's clicks and not from setChecked, so following the state
  // does not write it back.
  connect(choices, &QButtonGroup::idClicked, this,
          [this](int c) { playlist_.Options.SearchColumn.Set(c); });
  Follow<bool>(panel, playlist_.Options.SearchPanelShown,
               [panel](const bool& on) { panel->setVisible(on); });
  return panel;
}

QWidget* PlaylistPage::BuildProgress() {
  auto* row = new QWidget(this);
  row->setObjectName(u"PanelProgress"_s);
  progressPanel_ = row;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(row);
  progress_->setObjectName(u"ProgressBar3"_s);
  progress_->setTextVisible(false);
  // A negative maximum is raised to 0, so -1 gives the range 0 to 0, which QProgressBar shows as a
  // busy bar, while 250 gives 0 to 250.
  Follow<int>(progress_, playlist_.ProgressMaximum,
              [this](const int& max) { progress_->setRange(0, std::max(0, max)); });
  Follow<int>(progress_, playlist_.ProgressPosition,
              [this](const int& pos) { progress_->setValue(pos); });
  auto* cancel = new QToolButton(row);
  cancel->setObjectName(u"ProgressCancel"_s);
  cancel->setText(u"X"_s);
  cancel->setToolTip(u"Отменить текущую операцию"_s);
  // The same command as the tool bar's cancel button.
  connect(cancel, &QToolButton::clicked, &playlist_, &Playlist::Cancel);
  layout->addWidget(progress_, 1);
  layout->addWidget(cancel);
  return row;
}

// Builds the tag editor on the right. The fields are bound to the TagPanel's observables and the
// buttons call its commands, so loading and saving tags stay out of the page.
QWidget* PlaylistPage::BuildTagPanel() {
  TagPanel& tags = playlist_.Tags();
  auto* panel = new QWidget(this);
  panel->setObjectName(u"PanelID3"_s);
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(u"ID3v2 Данные"_s, panel);
  auto* form = new QFormLayout(group);
  // Makes one labelled line bound to one text of the panel; the order of the calls below is the
  // order of the rows.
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
  // Ratings run from 0 to 5, and the spin box clamps a value outside that range.
  rate->setRange(0, 5);
  Bind(rate, tags.Rate);
  auto* up = new QToolButton(group);
  up->setObjectName(u"sSpeedButton10"_s);
  up->setText(u"+"_s);
  up->setToolTip(u"Повысить рейтинг"_s);
  // tags is a reference to the playlist's own TagPanel, so the handlers may keep using it after
  // this method returns.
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
  // The option itself lives in the TagPanel; the page passes clicks on the table to
  // Playlist::RowClicked whether or not it is set.
  Bind(update, tags.UpdateTagPanelOnClick);
  form->addRow(update);
  outer->addWidget(group);

  auto* copy = new QPushButton(u"Копировать в ID3v1"_s, panel);
  copy->setObjectName(u"sBitBtn19"_s);
  connect(copy, &QPushButton::clicked, this, [&tags] { tags.CopyToId3v1(); });
  auto* save = new QPushButton(u"Сохранить изменения"_s, panel);
  save->setObjectName(u"Button31"_s);
  connect(save, &QPushButton::clicked, this, [this, &tags] {
    // The view's selection is rebuilt from the table's after saving, so the two agree whatever the
    // save did to the rows.
    tags.Save();
    SyncSelectionFromCore();
  });
  outer->addWidget(copy);
  outer->addWidget(save);
  outer->addStretch(1);
  Follow<bool>(panel, tags.Visible, [panel](const bool& on) { panel->setVisible(on); });
  return panel;
}

// Gives an empty string when no row is selected; the methods below that open or copy something
// test for that instead of asking for the row again.
QString PlaylistPage::SelectedPath() const {
  const int row = playlist_.Table().SelectedRow();
  return row < 0 ? QString() : playlist_.Table().Row(row).Path;
}

// Copies the text of one column as the table formats it. With no row selected the clipboard keeps
// its content.
void PlaylistPage::CopySelected(int column) {
  const int row = playlist_.Table().SelectedRow();
  if (row >= 0) {
    QApplication::clipboard()->setText(PlaylistTable::Field(playlist_.Table().Row(row), column));
  }
}

void PlaylistPage::CopyFileName() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    // Takes only the last part of the path: /music/rock/a.mp3 gives a.mp3.
    QApplication::clipboard()->setText(QFileInfo(path).fileName());
  }
}

void PlaylistPage::OpenSelected() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    // Opens the file in the program the desktop has set for it, apart from the radio's playback.
    // fromLocalFile is needed so that the path is taken as a file and characters such as # or %
    // are not read as URL syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
}

void PlaylistPage::OpenSelectedFolder() {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    // Cuts the path before its last slash, so /music/rock/a.mp3 opens /music/rock.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.left(path.lastIndexOf(u'/'))));
  }
}

// Shows size, time of change and tags in a message box that waits until it is closed. It uses the
// path alone and no state of the page.
void PlaylistPage::ShowFileProperties(QWidget* parent, const QString& path) {
  const QFileInfo info(path);
  // The tags are read from the file at this moment, so they can differ from what the playlist row
  // shows.
  const AudioTags tags = TagReader::Read(path);
  const QString text = path + u"\n\n"_s + u"Размер: "_s + QString::number(info.size()) +
                       u" байт\n"_s + u"Изменен: "_s + TimeText::DateTime(info.lastModified()) +
                       u"\n"_s + u"Исполнитель: "_s + tags.artist + u"\n"_s + u"Заголовок: "_s +
                       tags.title + u"\n"_s + u"Альбом: "_s + tags.album + u"\n"_s + u"Время: "_s +
                       TimeText::GetTime(tags.seconds) + u"\n"_s + u"Битрейт: "_s +
                       QString::number(tags.bitrate);
  QMessageBox::information(parent, u"Свойства файла"_s, text);
}

void PlaylistPage::RenameSelected() {
  // Checked before asking, so no dialog appears when there is nothing to rename.
  if (playlist_.Table().SelectedRow() < 0) {
    return;
  }
  bool ok = false;
  // The field starts with the name the playlist proposes.
  const QString name = QInputDialog::getText(this, u"Переименовывание"_s, u"Введите новое имя:"_s,
                                             QLineEdit::Normal, playlist_.RenameDefault(), &ok);
  // ok and not the text tells a cancelled dialog from a confirmed one; a confirmed name is passed
  // on as typed, and the rest is left to Playlist::Rename.
  if (ok) {
    playlist_.Rename(name);
  }
}

}  // namespace tw
