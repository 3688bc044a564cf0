#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Форматы" (under "Соединение"): the streams the radio port offers beside
// Windows Media and the MP3 one, each switched on or off with its bitrate.
class FormatsSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit FormatsSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
