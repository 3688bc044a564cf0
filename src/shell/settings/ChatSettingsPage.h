#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Чат": the stored chat switches and the operator's nick.
class ChatSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChatSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
