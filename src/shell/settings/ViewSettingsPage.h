#pragma once

#include <QWidget>

class QCheckBox;

namespace tw {
struct PlaylistOptions;
}

namespace tw {

// Settings page "Вид": the view switches. None is stored; all are on at start. The switches
// that show or hide a region of the window act on the widgets handed to Attach.
class ViewSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ViewSettingsPage(PlaylistOptions& playlist, QWidget* parent = nullptr);

  // The regions that "Текущая дата", "Основная панель", "Строка состояния", "Панель
  // статистики" and "Панель состояния процесса" show and hide.
  void Attach(QWidget* dateLabel, QWidget* mainPanel, QWidget* statusBar, QWidget* statusStrip,
              QWidget* progressPanel);

 private:
  QCheckBox* currentDate_ = nullptr;
  QCheckBox* mainPanel_ = nullptr;
  QCheckBox* statusBar_ = nullptr;
  QCheckBox* statusStrip_ = nullptr;
  QCheckBox* progressPanel_ = nullptr;
};

}  // namespace tw
