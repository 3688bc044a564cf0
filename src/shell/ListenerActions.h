#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QToolBar;
class QWidget;

namespace tw {

class OperatorActions;
class Station;

// The operator's commands on the listener list: the tool bar above ClientList, its context
// menu, and the three "Инструменты" entries for every player. Each calls the station's
// operator actions with the row chosen at that moment; the core checks the preconditions.
class ListenerActions : public QObject {
  Q_OBJECT
 public:
  // selectedRow: the Id of the chosen row, 0 for none. privateMessage opens the chat page's
  // private message panel for a row.
  ListenerActions(Station& station, std::function<quint64()> selectedRow,
                  std::function<void(quint64)> privateMessage, QObject* parent = nullptr);

  QToolBar* MakeToolBar(QWidget* parent);
  QMenu* MakeMenu(QWidget* parent);
  // Enables and connects the main menu's entries for every player and the check item "Чат".
  void AttachToMainMenu(QMenu* mainMenu);

 private:
  void OnRow(void (OperatorActions::*action)(quint64));

  Station& station_;
  std::function<quint64()> selectedRow_;
  std::function<void(quint64)> privateMessage_;
};

}  // namespace tw
