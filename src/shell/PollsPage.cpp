/*
 * Lays out the page as four stacked parts (title row, tool bar, option table, option editor)
 * around one Poll object, which is also the table's model. Buttons, menu entries and double clicks
 * only call methods of that object and change no widget themselves. What the widgets show comes
 * back through bindings_ and the facet's signals, so the selected row and the editor's visibility
 * follow the facet. The page keeps a reference to the poll, which therefore has to outlive it.
 */
#include "shell/PollsPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <limits>

#include "audience/Poll.h"
#include "shell/ToolCommand.h"

namespace tw {

using namespace Qt::StringLiterals;

// BuildTable() has to run before the layout is filled: it returns nothing and sets view_, which is
// still null until then. The other builders return the widget they made. Only the table has a
// stretch factor, so it takes the spare height.
PollsPage::PollsPage(Poll& poll, QWidget* parent) : QWidget(parent), poll_(poll) {
  setObjectName(u"PagePolls"_s);
  BuildTable();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildTitle());
  layout->addWidget(BuildToolBar());
  layout->addWidget(view_, 1);
  layout->addWidget(BuildEditor());
}

QWidget* PollsPage::BuildTitle() {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(new QLabel(u"Заголовок:"_s, row));
  auto* title = new QLineEdit(row);
  title->setObjectName(u"Edit24"_s);
  bindings_.Line(title, poll_.PollTitle);
  h->addWidget(title, 1);
  auto* results = new QCheckBox(u"Отправлять результаты"_s, row);
  results->setObjectName(u"CheckBox64"_s);
  bindings_.Check(results, poll_.SendPollResults);
  h->addWidget(results);
  auto* send = new QPushButton(u"Отправить"_s, row);
  send->setObjectName(u"Button35"_s);
  connect(send, &QPushButton::clicked, this, [this] { poll_.Send(); });
  h->addWidget(send);
  return row;
}

QWidget* PollsPage::BuildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(u"ToolBarPoll"_s);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The command takes no arguments, so the checked flag that triggered() carries is dropped.
  const auto button = [this, bar](const char* name, const QString& caption,
                                  const std::function<void()>& command) {
    connect(AddToolCommand(bar, QString::fromLatin1(name), caption), &QAction::triggered, this,
            command);
  };
  button("ToolButton2", u"Добавить"_s, [this] { poll_.AddOption(); });
  button("ToolButtonEditPoll", u"Редактировать"_s, [this] { poll_.EditOption(); });
  button("ToolButton10", u"Удалить"_s, [this] { poll_.DeleteOption(); });
  button("ToolButton28", u"Очистить"_s, [this] { poll_.DeleteAll(); });
  bar->addSeparator();
  button("ToolButton71", u"Обнулить"_s, [this] { poll_.ResetVotes(); });
  button("ToolButtonVoteUp", u"Увеличить голоса"_s, [this] { poll_.VoteUp(); });
  button("ToolButtonVoteDown", u"Уменьшить голоса"_s, [this] { poll_.VoteDown(); });
  return bar;
}

void PollsPage::BuildTable() {
  view_ = new QTreeView(this);
  view_->setObjectName(u"ListViewPoll"_s);
  // setModel() also creates the view's selection model, so it has to come before the connection to
  // selectionModel() below. Setting a model again later would leave that connection on the old
  // selection model.
  view_->setModel(&poll_);
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Double click is left out of the in-place edit triggers because it is connected to EditOption()
  // further down.
  view_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  for (int c = 0; c < Poll::kColumnCount; ++c) {
    view_->setColumnWidth(c, Poll::kDefaultWidth[c]);
  }

  // The view's selection and the facet's Selected follow each other.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    // -1 stands for no selection. With single selection the first row is the only one.
    poll_.Selected.Set(rows.isEmpty() ? -1 : rows.first().row());
  });
  bindings_.Show(poll_.Selected, [this](int row) {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    const int shown = rows.isEmpty() ? -1 : rows.first().row();
    // Ends the round trip between the two handlers: a click on row 2 sets Selected to 2, and this
    // handler then finds 2 already shown and leaves the view alone.
    if (shown == row) {
      return;
    }
    // A row the poll doesn't have, such as -1, clears the selection. If a row was selected until
    // then, the handler above runs and sets Selected to -1.
    if (poll_.Exists(row)) {
      // The Rows flag matters: selectedRows() reports only rows selected across all their columns,
      // so selecting just the cell in column 0 of a wider table would read back as no selection.
      view_->selectionModel()->select(
          poll_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
      view_->selectionModel()->clearSelection();
    }
  });
  connect(view_, &QTreeView::doubleClicked, this, [this] { poll_.EditOption(); });

  menu_ = new QMenu(this);
  menu_->setObjectName(u"PopupMenuPoll"_s);
  menu_->addAction(u"Добавить"_s, this, [this] { poll_.AddOption(); });
  QAction* edit = menu_->addAction(u"Редактировать"_s, this, [this] { poll_.EditOption(); });
  edit->setObjectName(u"N116"_s);
  // The default action only marks the entry as the one a double click stands for; the double click
  // itself is connected separately above.
  menu_->setDefaultAction(edit);
  menu_->addAction(u"Удалить"_s, this, [this] { poll_.DeleteOption(); });
  menu_->addSeparator();
  menu_->addAction(u"Увеличить голоса"_s, this, [this] { poll_.VoteUp(); })
      ->setObjectName(u"N96"_s);
  menu_->addAction(u"Уменьшить голоса"_s, this, [this] { poll_.VoteDown(); })
      ->setObjectName(u"N97"_s);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling view the requested position is in viewport coordinates, so it is mapped
  // through the viewport; mapping through the view would shift the menu by the header's height.
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(view_->viewport()->mapToGlobal(at)); });
}

// The editor row works on the facet's own EditorText and EditorVotes, so ApplyEdit() needs no
// arguments. Enter in the text field and the button both call it.
QWidget* PollsPage::BuildEditor() {
  auto* panel = new QWidget(this);
  panel->setObjectName(u"Panel19"_s);
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLineEdit(panel);
  text->setObjectName(u"Edit27"_s);
  bindings_.Line(text, poll_.EditorText);
  connect(text, &QLineEdit::returnPressed, this, [this] { poll_.ApplyEdit(); });
  h->addWidget(text, 1);
  auto* votes = new QSpinBox(panel);
  votes->setObjectName(u"sSpinEdit1"_s);
  // A spin box starts with the range 0 to 99 and clamps to it, so a count of 250 would show as 99.
  // The full int range lets every int value through.
  votes->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  bindings_.Spin(votes, poll_.EditorVotes);
  h->addWidget(votes);
  auto* apply = new QPushButton(u"Редактировать"_s, panel);
  apply->setObjectName(u"Button5"_s);
  connect(apply, &QPushButton::clicked, this, [this] { poll_.ApplyEdit(); });
  h->addWidget(apply);
  auto* close = new QToolButton(panel);
  close->setObjectName(u"sSpeedButton14"_s);
  close->setText(u"×"_s);
  close->setToolTip(u"Убрать панель"_s);
  connect(close, &QToolButton::clicked, this, [this] { poll_.CloseEditor(); });
  h->addWidget(close);
  // Visibility depends on EditorShown alone; the close button asks the facet to close the editor
  // and doesn't hide the panel itself.
  bindings_.Show(poll_.EditorShown, [panel](bool shown) { panel->setVisible(shown); });
  connect(&poll_, &Poll::FocusEditor, text, [text] { text->setFocus(); });
  return panel;
}

}  // namespace tw
