#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tw {

class LocalPlayers;
class OperatorPrompt;

// The page "Плеер": the embedded media player's video area (WindowsMediaPlayer1), where a
// window system can hold it, and its commands: "Воспроизвести радио" (sBitBtn15),
// "Остановить" (sBitBtn16), "Пауза" (sBitBtn17), "Открыть файл..." (sBitBtn18), "На весь
// экран" (sBitBtn20) and the volume slider sTrackBar3. Full screen ends with Esc or a double
// click.
class PlayerPage : public QWidget {
  Q_OBJECT
 public:
  PlayerPage(LocalPlayers& players, OperatorPrompt& prompt, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFullScreen(bool on);

  LocalPlayers& players_;
  QWidget* video_ = nullptr;
  bool windowWasMaximized_ = false;
  QList<QPointer<QWidget>> madeWay_;  // what full screen hid, shown again after it
};

}  // namespace tw
