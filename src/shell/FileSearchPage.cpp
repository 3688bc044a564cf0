/*
 * Builds the file search page and passes the user's actions on to the station's FileSearch, which
 * holds the patterns, the results and the running state. The fields are bound to the station's
 * search settings and the table shows the search's own model, so the page keeps no copy of either.
 * Buttons, menu entries, keys and the double click meet in a few small methods: adding and
 * removing hand over row numbers, while commands for one file go through ForSelected, which does
 * nothing without a path. The constructor must make the table before the menu, which is attached
 * to it.
 */
#include "shell/FileSearchPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "files/FileSearch.h"
#include "platform/system/LocalPath.h"
#include "shell/Binding.h"
#include "shell/FormTidy.h"
#include "shell/SystemOpener.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

FileSearchPage::FileSearchPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), search_(station.Search()) {
  setObjectName(u"PageSearch"_s);
  auto* status = new QLabel(this);
  status->setObjectName(u"Panel18"_s);
  status->setFrameShape(QFrame::StyledPanel);
  status->setMinimumHeight(status->fontMetrics().height() + 6);
  BindText(status, search_.Status);

  view_ = new QTableView(this);
  view_->setObjectName(u"ListBox2"_s);
  // The model belongs to the search, as setModel takes no ownership. With no proxy in between, a
  // row number in the view is the same row in the search's table, which SelectedRows relies on.
  view_->setModel(&search_.Table());
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With no edit triggers a double click is free to mean adding to the playlist.
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSortingEnabled(false);
  view_->setWordWrap(false);
  view_->setShowGrid(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  view_->installEventFilter(this);
  // Works on the selection, not on the index clicked: the first press of a double click has
  // normally selected that row already.
  connect(view_, &QTableView::doubleClicked, this, [this] { AddSelected(); });
  BuildContextMenu();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(status);
  layout->addWidget(BuildFields());
  layout->addWidget(new QLabel(u"Файлы:"_s, this));
  layout->addWidget(view_, 1);
  layout->addWidget(BuildButtons());
}

QWidget* FileSearchPage::BuildFields() {
  auto* box = new QWidget(this);
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  StationSettings::SearchSection& settings = station_.Settings().Search;

  auto* rootRow = new QWidget(box);
  auto* rootLine = new QHBoxLayout(rootRow);
  rootLine->setContentsMargins(0, 0, 0, 0);
  auto* root = new QLineEdit(rootRow);
  root->setObjectName(u"sDirectoryEdit1"_s);
  root->setMaxLength(FileSearch::kMaxRootLength);
  Bind(root, settings.Path);
  auto* pick = new QToolButton(rootRow);
  pick->setObjectName(u"sDirectoryEdit1Button"_s);
  pick->setText(u"..."_s);
  // The lambda outlives this call, but its reference is to the station's own settings section and
  // not to the local name, so it holds for as long as the station does.
  connect(pick, &QToolButton::clicked, this, [this, &settings] {
    const QString folder =
        station_.Prompt().ExistingFolder(u"Пожалуйста, выберите папку для поиска"_s);
    // An empty answer, as from a cancelled choice, leaves the present path alone. A chosen folder
    // goes to the setting, to which the field is bound above.
    if (!folder.isEmpty()) {
      settings.Path.Set(folder);
    }
  });
  connect(&search_, &FileSearch::FocusRootField, root, [root] { root->setFocus(); });
  rootLine->addWidget(root, 1);
  rootLine->addWidget(pick);
  form->addRow(u"Путь:"_s, rootRow);

  auto* pattern = new QComboBox(box);
  pattern->setObjectName(u"SearchText"_s);
  // As wide as the path above it, both within a line's readable width.
  pattern->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pattern->setInsertPolicy(QComboBox::NoInsert);
  // Clearing the box loses its current text as well, so the text is read first and set again once
  // the new patterns are in.
  Follow<QStringList>(pattern, search_.Patterns, [pattern](const QStringList& list) {
    const QString text = pattern->currentText();
    pattern->clear();
    pattern->addItems(list);
    pattern->setCurrentText(text);
  });
  Bind(pattern, settings.SearchText);
  form->addRow(u"Текст:"_s, pattern);

  // The array lives only until the end of this method. That is enough, because each check box is
  // bound to the setting that state points to, not to the array's row.
  const struct {
    const char16_t* name;
    const char16_t* caption;
    Observable<bool>* state;
  } switches[] = {
      {u"chkClearList", u"Очищать список после старта поиска", &settings.ClearList},
      {u"chkNoDupes", u"Пропускать копии файлов", &settings.NoDupes},
      {u"chkRecursive", u"Искать во вложенных папках", &settings.Recursive},
      {u"CheckBox77", u"Не читать ID3 теги", &settings.DontReadID3},
  };
  for (const auto& s : switches) {
    auto* check = new QCheckBox(QString::fromUtf16(s.caption), box);
    check->setObjectName(QString::fromUtf16(s.name));
    Bind(check, *s.state);
    form->addRow(check);
  }

  auto* start = new QPushButton(u"Начать поиск"_s, box);
  start->setObjectName(u"btnStart"_s);
  auto* cancel = new QPushButton(u"Остановить"_s, box);
  cancel->setObjectName(u"btnCancel"_s);
  connect(start, &QPushButton::clicked, &search_, &FileSearch::Start);
  connect(cancel, &QPushButton::clicked, &search_, &FileSearch::Stop);
  // One flag drives both buttons in opposite ways, so just one of them is enabled at a time: Start
  // while idle, Stop while a search runs.
  Follow<bool>(start, search_.Searching, [start, cancel](const bool& on) {
    start->setEnabled(!on);
    cancel->setEnabled(on);
  });
  auto* count = new QLabel(box);
  count->setObjectName(u"LabelCount"_s);
  Follow<int>(count, search_.Count, [count](const int& n) { count->setText(QString::number(n)); });
  auto* commands = new QHBoxLayout;
  commands->addWidget(start);
  commands->addWidget(cancel);
  // The count beside the buttons that make it, not across a wide screen.
  commands->addSpacing(start->fontMetrics().averageCharWidth() * 2);
  commands->addWidget(new QLabel(u"Найдено:"_s, box));
  commands->addWidget(count);
  commands->addStretch(1);
  form->addRow(commands);
  FormTidy::Apply(box);
  return box;
}

QWidget* FileSearchPage::BuildButtons() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  // The slot parameter is auto because each lambda passed below has a type of its own. Buttons
  // stand in the row in the order of the calls.
  const auto button = [this, bar, row](const char16_t* name, const char16_t* caption, auto slot) {
    auto* b = new QPushButton(QString::fromUtf16(caption), bar);
    b->setObjectName(QString::fromUtf16(name));
    connect(b, &QPushButton::clicked, this, slot);
    row->addWidget(b);
  };
  button(u"sBitBtn6", u"Добавить в плейлист", [this] { AddSelected(); });
  button(u"sBitBtn8", u"Прослушать трек", [this] { Preview(); });
  // Stops the preview player. The button of the same caption among the fields stops the search
  // instead.
  button(u"sBitBtn9", u"Остановить", [this] { station_.FileTools.StopPreview(); });
  button(u"sBitBtn10", u"Удалить из списка", [this] { RemoveSelected(); });
  button(u"sBitBtn7", u"Очистить список", [this] { search_.Clear(); });
  row->addStretch(1);
  return bar;
}

void FileSearchPage::BuildContextMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(u"PopupMenuSearch"_s);
  const auto entry = [this](const char16_t* name, const char16_t* caption, auto slot) {
    QAction* a = menu_->addAction(QString::fromUtf16(caption), this, slot);
    a->setObjectName(QString::fromUtf16(name));
  };
  entry(u"N79", u"Добавить в плейлист", [this] { AddSelected(); });
  menu_->addSeparator();
  entry(u"N95", u"Прослушать", [this] { Preview(); });
  entry(u"N114", u"Воспроизвести в системе", [this] { OpenSelected(); });
  // The inner lambda runs before ForSelected returns, so the path it gets by reference is still
  // alive when it is handed to the converter.
  entry(u"N70", u"Конвертировать...",
        [this] { ForSelected([this](const QString& path) { station_.FileTools.Convert(path); }); });
  entry(u"N115", u"Расположение файла", [this] { OpenSelectedFolder(); });
  entry(u"N109", u"Удалить", [this] { RemoveSelected(); });
  menu_->addSeparator();
  entry(u"N108", u"Очистить", [this] { search_.Clear(); });
  // With this policy the table emits a signal in place of handling the menu itself. For a
  // scrolling view the point is in the viewport's coordinates, so it is mapped from the viewport;
  // mapping from the table would be off by the height of the header.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(view_->viewport()->mapToGlobal(at)); });
}

// The page is installed as a filter on the table, so it sees the keys first. Returning true ends
// the event here. Both keys count only without modifiers: Shift+Delete or Ctrl+Insert, for
// instance, go on to the table's own handling.
bool FileSearchPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Insert) {
      AddSelected();
      return true;
    }
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      RemoveSelected();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QList<int> FileSearchPage::SelectedRows() const {
  QList<int> rows;
  // selectedRows gives one index per row, not one per cell, and lists fully selected rows; the
  // table's SelectRows behaviour makes each selection such a row. The order is that of the
  // selection, not necessarily from top to bottom.
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    rows.append(index.row());
  }
  return rows;
}

QString FileSearchPage::SelectedPath() const {
  // The search turns the rows into one path. Callers take an empty result as nothing to act on.
  return search_.PathOf(SelectedRows());
}

void FileSearchPage::AddSelected() {
  search_.AddToPlaylist(SelectedRows());
}

void FileSearchPage::RemoveSelected() {
  // SelectedRows returns its own list, so the numbers passed on don't change while rows leave the
  // table and the selection shrinks.
  search_.RemoveFromList(SelectedRows());
}

// The common guard of the commands for one file: act is called at most once, before this method
// returns, and never with an empty path.
void FileSearchPage::ForSelected(const std::function<void(const QString&)>& act) const {
  const QString path = SelectedPath();
  if (!path.isEmpty()) {
    act(path);
  }
}

void FileSearchPage::Preview() {
  ForSelected([this](const QString& path) { station_.FileTools.PlayPreview(path); });
}

void FileSearchPage::OpenSelected() {
  ForSelected([this](const QString& path) { OpenInSystem(station_.FileTools, path); });
}

void FileSearchPage::OpenSelectedFolder() {
  ForSelected([this](const QString& path) {
    // The folder is opened only while the file itself is still there; for a file that has gone
    // nothing happens. For /music/a.mp3 the opener gets /music.
    if (LocalPath::Exists(path)) {
      OpenInSystem(station_.FileTools, QFileInfo(path).absolutePath());
    }
  });
}

}  // namespace tw
