#pragma once

#include <QWidget>

namespace tw {

class RemoteControl;
class StationSettings;

// Settings page "Удаленное управление": the ICQ account with "Применить", which hands it to the
// remote control, and the command words.
class RemoteSettingsPage : public QWidget {
  Q_OBJECT
 public:
  RemoteSettingsPage(StationSettings& settings, RemoteControl& remote, QWidget* parent = nullptr);
};

}  // namespace tw
