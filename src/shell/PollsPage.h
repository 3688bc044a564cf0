#pragma once

#include <QWidget>

#include "shell/PageBindings.h"

class QMenu;
class QTreeView;

namespace tw {

class Poll;

// The page "Опросы": the title with "Отправлять результаты" and "Отправить", the tool bar, the
// option table ListViewPoll with its context menu, and the option editor Panel19. It shows the
// poll facet's state and calls its commands. Main thread only.
class PollsPage : public QWidget {
  Q_OBJECT
 public:
  explicit PollsPage(Poll& poll, QWidget* parent = nullptr);

  QTreeView* Table() const { return view_; }
  QMenu* ContextMenu() const { return menu_; }

 private:
  QWidget* BuildTitle();
  QWidget* BuildToolBar();
  QWidget* BuildEditor();
  void BuildTable();

  Poll& poll_;
  QTreeView* view_ = nullptr;
  QMenu* menu_ = nullptr;
  PageBindings bindings_;
};

}  // namespace tw
