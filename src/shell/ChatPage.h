#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "shell/PageBindings.h"

namespace Ui {
class ChatPage;
}

namespace tw {

class ChatRelay;
class Station;

// The operator's chat: the last incoming message (HTMLabel1), the chat view (HTMListBox1)
// with its commands, the input box (Edit8) with the formatting tool bar, the nick box and the
// colour list, "Отправить", "STATION", and the private message panel (Panel12). It shows the
// chat relay's state and calls its operations; the relay does the sending.
class ChatPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChatPage(Station& station, QWidget* parent = nullptr);
  ~ChatPage() override;

  // Where "Послать личное сообщение" finds the listener row chosen (0 for none).
  void SetSelection(std::function<quint64()> selectedRow) { selectedRow_ = std::move(selectedRow); }
  // Opens the private message panel for a row (the list's double click and menu item).
  void OpenPrivateMessage(quint64 rowId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BindViewCommands();
  void BindFormatBar();
  void Wrap(const QString& open, const QString& close);
  void AddViewLine(const QString& line);
  void Copy(bool html);
  void Send();
  void SendStation();
  void SendWithNick();
  void AfterSend();

  ChatRelay& relay_;
  std::unique_ptr<Ui::ChatPage> ui_;
  PageBindings bindings_;
  std::function<quint64()> selectedRow_;
};

}  // namespace tw
