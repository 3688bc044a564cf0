#pragma once

#include <QString>

class QProgressBar;
class QSlider;
class QToolButton;
class QWidget;

namespace tw {

struct VolumeSlider;

// Small controls the players' panels share.
class PlayerControls {
 public:
  // A horizontal slider showing a player's volume slider: its range and position.
  static QSlider* Volume(QWidget* parent, const QString& name, VolumeSlider& state);
  // A small flat button with a standard picture and a hint.
  static QToolButton* Button(QWidget* parent, const QString& name, const char* picture,
                             const QString& hint);
};

}  // namespace tw
