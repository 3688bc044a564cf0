#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace tw {

class Skins;
struct PlaylistOptions;

// Settings page "Вид": the skin and the view switches. None is stored; all are on at start;
// each acts when it is clicked. The switches that show or hide a region of the window act on
// the widgets handed to Attach.
class ViewSettingsPage : public QWidget {
  Q_OBJECT
 public:
  // The parts of the window the switches act on; a null one is left alone.
  struct Regions {
    Skins* skins = nullptr;
    QTabWidget* pages = nullptr;   // "Значки во вкладках"
    QWidget* dateLabel = nullptr;  // "Текущая дата"
    QWidget* previewMeter = nullptr;  // "Индикатор звука предпрослушивания"
    QWidget* monitorPanel = nullptr;  // "Панель прослушивания как радиослушатель"
    QLabel* monitorHide = nullptr;     // the monitor panel's own "Скрыть"
    QWidget* mainPanel = nullptr;      // "Основная панель"
    QWidget* statusBar = nullptr;      // "Строка состояния"
    QWidget* statusStrip = nullptr;    // "Панель статистики"
    QWidget* progressPanel = nullptr;  // "Панель состояния процесса"
  };

  explicit ViewSettingsPage(PlaylistOptions& playlist, QWidget* parent = nullptr);

  void Attach(const Regions& regions);

 private:
  QCheckBox* skinned_ = nullptr;
  QComboBox* skin_ = nullptr;
  QCheckBox* tabIcons_ = nullptr;
  QCheckBox* menuIcons_ = nullptr;
  QCheckBox* currentDate_ = nullptr;
  QCheckBox* previewMeter_ = nullptr;
  QCheckBox* monitorPanel_ = nullptr;
  QCheckBox* mainPanel_ = nullptr;
  QCheckBox* statusBar_ = nullptr;
  QCheckBox* statusStrip_ = nullptr;
  QCheckBox* progressPanel_ = nullptr;
};

}  // namespace tw
