#pragma once

#include <QHash>
#include <QWidget>
#include <memory>

#include "shell/PageBindings.h"

class QListWidgetItem;
class QTreeWidget;

namespace Ui {
class ListenersPage;
}

namespace tw {

class Station;
struct ListenerChange;

// The content of the page "Слушатели (0)": the "Последний:" panel, the record panel, and the
// tabs "Чат (0)" (ClientList with its column toggles) and "Радио (0)" (Memo1). The page's own
// tab caption is the core's ListenerServers::PageCaption; the frame shows it.
class ListenersPage : public QWidget {
  Q_OBJECT
 public:
  explicit ListenersPage(Station& station, QWidget* parent = nullptr);
  ~ListenersPage() override;

  // The listener row under the cursor of ClientList, -1 when none.
  int SelectedRow() const;
  // The Id of that row in the listener list, 0 when none.
  quint64 SelectedRowId() const;
  QTreeWidget* ClientList() const;
  // Puts a bar above ClientList (the tool bar of the listener commands).
  void AddAboveList(QWidget* bar);

 private:
  void RefreshClientList();
  void ShowRow(int index);
  void ShowStreamChange(const ListenerChange& change);
  void RefillStreamClients();
  void RefreshRecord();

  Station& station_;
  std::unique_ptr<Ui::ListenersPage> ui_;
  PageBindings bindings_;
  QHash<quint64, QListWidgetItem*> streamLines_;  // Memo1's line of each stream listener
};

}  // namespace tw
