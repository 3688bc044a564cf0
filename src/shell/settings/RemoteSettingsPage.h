#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Удаленное управление": the ICQ account and the command words.
class RemoteSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit RemoteSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
