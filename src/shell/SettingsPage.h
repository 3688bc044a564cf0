#pragma once

#include <QWidget>

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tw {

class Station;
class ViewSettingsPage;

// The page "Настройки": a read-only navigation tree, fully expanded, and one settings page at
// a time beside it; a click on a node shows the page of the same name. "Система" first.
class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(Station& station, QWidget* parent = nullptr);

  // Shows the settings page of that caption; false when there is none.
  bool ShowPage(const QString& caption);
  ViewSettingsPage* View() const { return view_; }

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, QWidget* page,
                           const char* objectName);
  void ShowNode(QTreeWidgetItem* item);

  QTreeWidget* tree_;
  QStackedWidget* pages_;
  ViewSettingsPage* view_ = nullptr;
};

}  // namespace tw
