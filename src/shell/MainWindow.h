#pragma once

#include <QMainWindow>

class QTabWidget;

namespace tw {

class AboutDialog;
class BroadcastPage;
class InfoPage;
class ListenersChatPage;
class SettingsPage;
class Skins;
class Station;
class Tray;

// The main window ("TForm1"): assembles the main panel, the page set, the status strip, the
// status bar, the main and tray menus and the small dialogs around the station. It holds no
// station logic: each region shows the station's state and calls its operations. The station
// must outlive the window.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1036;
  static constexpr int kHeight = 719;

  explicit MainWindow(Station& station, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Brings the page or inner page of that caption forward ("Радио" also finds "Радио (3)").
  void ShowPage(const QString& caption);
  void HideToTray();
  void ShowAbout();
  // The look of the window ("Скиновое оформление" and the skin list act on it).
  Skins& Look() { return *skins_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Files dropped anywhere on the window go to the playlist.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* BuildPages();

  Station& station_;
  QTabWidget* pages_ = nullptr;
  SettingsPage* settings_ = nullptr;
  BroadcastPage* broadcast_ = nullptr;
  InfoPage* info_ = nullptr;
  ListenersChatPage* listeners_ = nullptr;
  Tray* tray_ = nullptr;
  Skins* skins_ = nullptr;
  AboutDialog* about_ = nullptr;
  bool closed_ = false;
};

}  // namespace tw
