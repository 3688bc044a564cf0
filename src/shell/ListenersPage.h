#pragma once

#include <QWidget>
#include <memory>

#include "shell/PageBindings.h"

namespace Ui {
class ListenersPage;
}

namespace tw {

class Station;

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

 private:
  void RefreshClientList();
  void ShowRow(int index);
  void ShowStreamClients(const QStringList& clients);
  void RefreshRecord();

  Station& station_;
  std::unique_ptr<Ui::ListenersPage> ui_;
  PageBindings bindings_;
  QStringList streamClients_;  // what Memo1 shows
};

}  // namespace tw
