#pragma once

#include <QWidget>

class QMenu;
class QPlainTextEdit;

namespace tw {

class Station;

// The page "Отчет": the report's lines, "Сохранить", "Очистить" and the actions on the
// selected text.
class ReportPage : public QWidget {
  Q_OBJECT
 public:
  explicit ReportPage(Station& station, QWidget* parent = nullptr);

  // The selected text when it names an existing file, else empty.
  QString SelectedFile() const;

 private:
  void Save();
  void OpenSelectedFile();
  void OpenSelectedFolder();
  void ShowContextMenu(const QPoint& at);
  QString SelectedText() const;

  Station& station_;
  QPlainTextEdit* memo_;
  QMenu* actions_;
};

}  // namespace tw
