#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Параметры звука": the stream encoder's stored settings.
class SoundSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SoundSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
