#pragma once

#include <QWidget>

#include "shell/PageBindings.h"

class QLabel;
class QListWidget;
class QTabWidget;
class QTreeWidget;

namespace tw {

class Station;

// The content of the page "Слушатели (0)": the "Последний:" panel, the record panel, and the
// tabs "Чат (0)" (ClientList with its column toggles) and "Радио (0)" (Memo1). The page's own
// tab caption is the core's ListenerServers::PageCaption; the frame shows it.
class ListenersPage : public QWidget {
  Q_OBJECT
 public:
  explicit ListenersPage(Station& station, QWidget* parent = nullptr);

  // The listener row under the cursor of ClientList, -1 when none.
  int SelectedRow() const;

 private:
  void RefreshClientList();
  void RefreshRecord();

  Station& station_;
  PageBindings bindings_;
  QLabel* last_ = nullptr;
  QLabel* record_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* clientList_ = nullptr;
  QListWidget* memo_ = nullptr;
};

}  // namespace tw
