#pragma once

#include <QSplitter>

class QMenu;

namespace tw {

class ChatPage;
class ListenerActions;
class ListenersPage;
class Station;

// The page "Слушатели": the listener lists with their commands and the quality and restart
// groups on the left, the operator's chat on the right.
class ListenersChatPage : public QSplitter {
  Q_OBJECT
 public:
  explicit ListenersChatPage(Station& station, QWidget* parent = nullptr);

  ListenersPage* Listeners() const { return listeners_; }
  ChatPage* Chat() const { return chat_; }
  // Connects the main menu's commands for every player.
  void AttachToMainMenu(QMenu* mainMenu);

 private:
  ListenersPage* listeners_ = nullptr;
  ChatPage* chat_ = nullptr;
  ListenerActions* actions_ = nullptr;
};

}  // namespace tw
