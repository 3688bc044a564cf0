#pragma once

#include <QWidget>

namespace tw {

class Station;

// Settings page "Чат": the stored chat switches and the operator's nick, and the chat's
// unstored switches (status bar, station nick, the private panel).
class ChatSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChatSettingsPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
