#pragma once

#include <QWidget>
#include <memory>

#include "banlist/BanEditor.h"
#include "shell/PageBindings.h"

namespace Ui {
class BanListPage;
}

namespace tw {

class Station;

// The settings page "Бан-лист": the list ListBox1 ("IP", "Дата", "Причина"), its tool bar and
// the editing panel BanEditor. The core keeps the rows and the editor's rules; this page only
// shows them and passes the operator's commands on.
class BanListPage : public QWidget {
  Q_OBJECT
 public:
  explicit BanListPage(Station& station, QWidget* parent = nullptr);
  ~BanListPage() override;

  BanEditor& Editor() { return editor_; }

  // The tool bar's commands (also reachable by their buttons).
  void AddClicked();
  void RemoveClicked();
  void ClearClicked();
  void LoadClicked();
  void SaveClicked();
  void EditorButtonClicked();

 private:
  void Refresh();
  int SelectedRow() const;

  Station& station_;
  BanEditor editor_;
  std::unique_ptr<Ui::BanListPage> ui_;
  PageBindings bindings_;
};

}  // namespace tw
