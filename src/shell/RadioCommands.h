#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace tw {

struct CommandControls;

class Led;
class Station;

// Ties the window's broadcast controls, as the window gathered them (CommandControls), to the
// radio: the start, stop, track and microphone buttons and menu entries, the
// status panel, the two lamps (blinking every 700 ms while on), the microphone button's
// picture and hint, the tray hint, the codec list and playing a chosen playlist row.
class RadioCommands : public QObject {
  Q_OBJECT
 public:
  static constexpr int kBlinkMs = 700;

  RadioCommands(QWidget* window, Station& station, const CommandControls& controls);

 private:
  void Blink();

  QWidget* window_;
  Station& station_;
  QTimer blink_;
  Led* playLamp_ = nullptr;
  Led* recordLamp_ = nullptr;
  bool phase_ = false;
};

}  // namespace tw
