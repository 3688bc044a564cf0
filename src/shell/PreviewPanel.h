#pragma once

#include <QWidget>

class QAbstractButton;

namespace tw {

class Station;

// The preview player's small controls in the status strip: "Прослушать" (sSpeedButton8, the
// selected playlist row), stop (sSpeedButton9), pause/resume (sSpeedButton17), elapsed and
// total time (Panel27, Panel28), the progress bar ProgressBar6 with what plays as its hint,
// and the volume slider TrackBar5.
class PreviewPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPanel(Station& station, QWidget* parent = nullptr);

  // sSpeedButton8 "Прослушать", wired by the window's player commands.
  QAbstractButton* PlayButton() const { return play_; }

 private:
  QAbstractButton* play_ = nullptr;
};

}  // namespace tw
