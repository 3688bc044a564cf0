#pragma once

#include <QWidget>

#include "banlist/BanEditor.h"
#include "shell/PageBindings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tw {

class Station;

// The settings page "Бан-лист": the list ListBox1 ("IP", "Дата", "Причина"), its tool bar and
// the editing panel BanEditor. The core keeps the rows and the editor's rules; this page only
// shows them and passes the operator's commands on.
class BanListPage : public QWidget {
  Q_OBJECT
 public:
  explicit BanListPage(Station& station, QWidget* parent = nullptr);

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
  PageBindings bindings_;
  QTreeWidget* list_ = nullptr;
  QLabel* title_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPlainTextEdit* reason_ = nullptr;
  QCheckBox* updateDate_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace tw
