#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QMenu;
class QTableView;

namespace tw {

class FileSearch;
class Station;

// The page "Поиск файлов" beside the playlist: the status strip Panel18, the fields of the search,
// its results ListBox2 with the row commands, their keys and context menu. It shows the file
// search's state and calls its commands; opening a file or its folder goes to the desktop's
// opener here, the preview and the converter through the station's file hand-offs. Main
// thread only.
class FileSearchPage : public QWidget {
  Q_OBJECT
 public:
  explicit FileSearchPage(Station& station, QWidget* parent = nullptr);

  QTableView* Results() const { return view_; }
  QMenu* ContextMenu() const { return menu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildFields();
  QWidget* BuildButtons();
  void BuildContextMenu();
  QList<int> SelectedRows() const;
  QString SelectedPath() const;
  void AddSelected();
  void RemoveSelected();
  void ForSelected(const std::function<void(const QString&)>& act) const;
  void Preview();
  void OpenSelected();
  void OpenSelectedFolder();

  Station& station_;
  FileSearch& search_;
  QTableView* view_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace tw
